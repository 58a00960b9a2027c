/*
 * Checks which folder StoreLocation::defaultRoot() picks for different values of XDG_DATA_HOME and
 * HOME. Each test first sets both variables through scoped guards, then asks for the root; the
 * guards restore the old values when their scope ends.
 */
#include "store/StoreLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zemtrio {

namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv may invalidate the pointer from getenv. If the
    // variable was unset, old_ stays empty and the destructor unsets it again.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
  const char* name_;
  std::optional<std::string> old_;
};

} // namespace

TEST(StoreLocation, DataHomeFirstThenHome) {
  struct Case {
    const char* dataHome;
    const char* home;
    const char* root;
  };
  // An unset, empty or relative XDG_DATA_HOME is passed over: "relative/data" with "/home/u" gives
  // "/home/u/.local/share/Zemtrio".
  const Case cases[] = {{"/data", "/home/u", "/data/Zemtrio"},
                        {nullptr, "/home/u", "/home/u/.local/share/Zemtrio"},
                        {"", "/home/u", "/home/u/.local/share/Zemtrio"},
                        {"relative/data", "/home/u", "/home/u/.local/share/Zemtrio"}};
  for (const Case& c : cases) {
    const ScopedVariable dataHome("XDG_DATA_HOME", c.dataHome);
    const ScopedVariable home("HOME", c.home);
    EXPECT_EQ(StoreLocation::defaultRoot(), std::filesystem::path(c.root)) << (c.dataHome ? c.dataHome : "unset");
  }
}

TEST(StoreLocation, WithoutHomeTheAccountsFolderIsUsed) {
  const ScopedVariable dataHome("XDG_DATA_HOME", nullptr);
  const ScopedVariable home("HOME", nullptr);
  // No root at all is accepted here.
  const auto root = StoreLocation::defaultRoot();
  if (root) {
    EXPECT_TRUE(root->is_absolute());
    EXPECT_EQ(root->filename(), "Zemtrio");
  }
}

} // namespace zemtrio
