#pragma once
// The program's texts in German and English.
#include <map>
#include <string>
#include <string_view>

#include "texts/language.h"

namespace zw {

inline constexpr const char* APP_NAME = "Zielweiche";
inline constexpr const char* APP_VERSION = ZW_APP_VERSION;  // from the build settings
inline constexpr const char* APP_URL = ZW_APP_URL;
inline constexpr const char* CONTACT = ZW_CONTACT;
inline constexpr const char* SETTINGS_VENDOR = "Kelvora";
inline constexpr const char* SETTINGS_APP = "Zielweiche";

// An example own server, used in the help texts.
inline constexpr const char* EXAMPLE_SERVER = "rustdesk.example.com:21116";

// The identifier of every text the program shows. One row each in texts.cpp,
// in this order; a misspelt identifier doesn't compile.
enum class Msg : unsigned short {
  window_title, title, language_name, subtitle, language, active_mode, custom_group, rendezvous,
  relay, api, key, activate_custom, activate_public, save, restart, status, log, actions_menu,
  reload, quit, help_menu, open_help, open_info, open_website, tooltip_custom, tooltip_public,
  tooltip_save, tooltip_restart, tooltip_status, settings_saved, help_title, info_title, close,
  path_mode, public_mode, custom_mode, partial_mode, admin_rights, admin_yes, admin_no,
  user_config, service_config, rustdesk_exe, not_found, not_readable, missing_server,
  options_not_editable, admin_warn, changed, backup, created, change_failed, custom_done,
  public_done, service_stopped, service_already_stopped, service_stop_pending,
  service_stop_failed, processes_killed, service_started, service_already_running,
  service_start_pending, service_start_failed, gui_started, exe_not_found,
  rustdesk_cannot_read, options_ignored, result_unreadable, result_mismatch,
  processes_not_killed, gui_not_started, machine_busy, unchanged, nothing_to_change,
  partial_warning, servers_written, relay_word, key_set, no_restart_warning, service_label,
  service_missing, state_running, state_stopped, state_unknown, servers_in_use, no_rustdesk, step_restarting,
  close_while_busy, open_backups, no_backups, result_declined, result_partial, result_failed,
  entries_not_active, check_rendezvous, check_key, check_relay, check_api, check_id_server,
  check_relay_forwards, check_relay_key_rejected, check_relay_needs_key, check_relay_no_forward,
  check_not_relay, check_api_answers, check_api_status, check_not_api, check_certificate, check_key_accepted, check_key_rejected, check_key_unclear, check_key_skipped,
  check_key_form, check_not_found, check_refused, check_timed_out, check_not_rustdesk,
  check_closed, check_connect_failed, check_not_checked, problem_space, problem_no_host,
  problem_bad_port, problem_bad_brackets, problem_bad_character, problem_not_ascii,
  problem_no_scheme, check_failed,
  check_ask_anyway, check_servers, tooltip_check, compliance_passed, compliance_failed,
  compliance_no_config, compliance_other_server,
  paste_config, copy_config, config_pasted, config_copied, config_not_usable,
  action_custom, action_public, action_undo, no_backup_sets, first_backups,
  trail_failed, undo_menu, undo_confirm, undo_confirm_note, restored, removed_again,
  edited_since, no_backup_set, dry_run_stop, dry_run_no_stop, dry_run_note, only_line_ends,
  set_not_recorded, retention_failed, would_remove, servers_public, one_file, files_count,
  restored_from, would_restore, kept_in, set_gone, backups_menu, backups_title, backups_list,
  backups_preview, restore_button, restore_confirm, restore_while_busy, app_name_label, invalid_app_name,
  confirm_restart, confirm_public, missing_rendezvous_option, taken_from_saved, key_word,
  result_check_passed, result_check_failed, result_custom, result_public, result_undo, result_restart,
  result_restarted_too, result_nothing, run_custom, run_public, run_undo, run_restart, step_checking,
  step_switching, step_undoing, time_limit_passed,
  interrupted_run, started_again, starts_again_next, stopped_record_failed, saved_app_not_client,
  app_not_installed,
  // The choice of the RustDesk client.
  client_menu, client_title, client_intro, tooltip_client, client_use, cancel, client_changed,
  per_user_lock,
  built_in_source, built_in_defaults, built_in_keeps, built_in_servers,
  built_in_key, public_sign_in,
  // The machine layer's reasons, shown inside other lines.
  window_not_created, clipboard_failed, variable_not_set,
  path_too_long, no_desktop_shell, no_shell_window, shell_no_answer, shell_step_failed,
  com_unavailable, file_is_link, file_hard_link, not_regular_file, file_too_large, append_too_large, no_temp_name,
  pipe_failed, wait_failed, no_system_folder, client_service_sought, looked_for,
  // The program's own folder and the switch lock, inside other lines.
  access_list_failed, folder_needs_admin, folder_is_link, not_a_folder, folder_not_repaired,
  lock_access_list, lock_setup, lock_namespace, lock_create, lock_wait, exists_already,
  // The network's failures, inside a server check's line.
  net_unavailable, net_no_answer, net_resolve_slow, net_no_address, net_no_https, error_number, unknown_error,
  cert_untrusted, cert_other_name, cert_date, cert_revoked, cert_revocation_unknown, cert_usage,
  cert_invalid, cert_channel, cert_not_accepted,
  // The command line's usage errors; option names and values stay literal.
  usage_word, usage_error_word, usage_see_help, usage_unrecognized, usage_did_you_mean,
  usage_ambiguous, usage_ignored_value, usage_expected_value, usage_invalid_choice,
  usage_invalid_app, usage_invalid_check, usage_invalid_set, usage_no_such_set,
  usage_import_config, usage_dry_run_with, usage_needs_action, usage_needs_custom,
  usage_two_actions, usage_app_not_installed,
  // Why a server configuration string can't be used; the forms' names stay literal.
  string_empty, string_no_form, string_not_utf8, string_not_object, string_not_base64,
  string_not_text, string_no_host, string_space,
  // Why a backup is not restored or not written, inside a file's line.
  backup_changed, backup_unreadable, not_config_file, no_manifest_name, no_backup_name,
  COUNT
};

// The text of `id` in `language`.
std::string tr(Msg id, Language language);

// Help and about texts per language (help_texts.cpp); each line ends with LF.
extern const std::map<Language, std::string> HELP_TEXT;
extern const std::map<Language, std::string> INFO_TEXT;
// The command line's --help per language (cli_help.cpp).
extern const std::map<Language, std::string> CLI_HELP_TEXT;

}  // namespace zw
