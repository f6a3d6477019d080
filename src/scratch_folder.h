#ifndef DICE_SCRATCH_FOLDER_H
#define DICE_SCRATCH_FOLDER_H

// For the tests: a new empty folder under /tmp, removed with all it holds
// when the test is done. Its path is empty when it could not be made.

#include <stdlib.h>

#include <filesystem>
#include <string>

class ScratchFolder {
 public:
  ScratchFolder() {
    char pattern[] = "/tmp/dice-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#endif  // DICE_SCRATCH_FOLDER_H
