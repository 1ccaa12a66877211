// The cross-compiled C++ runtime works inside a Windows process: threads
// (winpthreads, linked in), exceptions carried between threads, and
// Windows' own temporary folder (inside the Wine prefix, not the host's).
#include <windows.h>

#include <condition_variable>
#include <exception>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

TEST(WindowsRuntime, ThreadsHandOverValuesAndExceptions) {
  std::mutex mutex;
  std::condition_variable ready;
  int value = 0;
  std::exception_ptr error;
  std::thread worker([&] {
    try {
      {
        std::lock_guard lock(mutex);
        value = 42;
      }
      ready.notify_one();
      throw std::runtime_error("from the worker");
    } catch (...) {
      error = std::current_exception();
    }
  });
  {
    std::unique_lock lock(mutex);
    ready.wait(lock, [&] { return value != 0; });
  }
  worker.join();
  EXPECT_EQ(value, 42);
  ASSERT_TRUE(error);
  EXPECT_THROW(std::rethrow_exception(error), std::runtime_error);
}

TEST(WindowsRuntime, TemporaryFolderIsWindowsOwn) {
  wchar_t buffer[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
  ASSERT_GT(length, 0u);
  const std::filesystem::path temp(std::wstring(buffer, length));
  // A drive-letter path, as Windows programs see every folder.
  ASSERT_GE(temp.native().size(), 3u);
  EXPECT_EQ(temp.native()[1], L':');

  const std::filesystem::path file = temp / L"wavenel-runtime-\u00e9t\u00e9.txt";
  {
    std::ofstream out(file);
    out << "summer";
  }
  std::ifstream in(file);
  std::string text;
  in >> text;
  EXPECT_EQ(text, "summer");
  in.close();
  EXPECT_TRUE(std::filesystem::remove(file));
}

}  // namespace
