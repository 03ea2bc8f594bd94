#pragma once
// Precompiled once and shared by every test program: GoogleTest, the
// standard headers the fakes pull in, nlohmann/json and, in the Windows
// build, <windows.h> take most of a test file's compile time when each file
// parses them itself. Only headers that rarely change belong here.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#endif
