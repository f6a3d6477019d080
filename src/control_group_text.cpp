#include "control_group_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void Name(GroupPath& group, std::string_view path) {
  if (group.named || path.size() > kMaxGroupPath) return;
  std::memcpy(group.text, path.data(), path.size());
  group.length = path.size();
  group.named = true;
}

}  // namespace

void ParseCgroupLine(std::string_view line, ProcessGroups& groups) {
  while (!line.empty()) {
    std::string_view entry = TakeField(line, '\r');
    const std::string_view id = TakeField(entry, ':');
    const std::string_view controllers = TakeField(entry, ':');
    if (!entry.starts_with('/')) continue;
    if (id == "0" && controllers.empty()) {
      Name(groups.unified, entry);
    } else if (ListHolds(controllers, "memory")) {
      Name(groups.memory, entry);
    }
  }
}

namespace {

// Undoes the mount table's escapes of the bytes that would break its lines,
// putting text's bytes at out, with a terminator; returns their length.
size_t Unescape(std::string_view text, char* out) {
  size_t length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto isOctal = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '7'; };
    if (text[i] == '\\' && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
      out[length++] =
          static_cast<char>((text[i + 1] - '0') << 6 | (text[i + 2] - '0') << 3 | (text[i + 3] - '0'));
      i += 3;
    } else {
      out[length++] = text[i];
    }
  }
  out[length] = '\0';
  return length;
}

// Whether the group mounted at root is the group at path or one above it.
bool Holds(std::string_view root, std::string_view path) {
  for (std::string_view rest = path; !rest.empty();) {
    if (TakeField(rest, '/') == "..") return false;
  }
  if (root == "/") return true;
  return path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/');
}

// Adds the mount at mountPoint (as written) of the group at root (as
// written) where it holds the group sought, and the table has room.
void AddMount(GroupMounts& mounts, std::string_view root, std::string_view mountPoint) {
  if (!mounts.sought || mounts.count == kMaxGroupMounts) return;
  const size_t size = mountPoint.size() + root.size() + mountPoint.size() + 2;
  char* const held = static_cast<char*>(std::malloc(size));
  if (held == nullptr) return;
  std::memcpy(held, mountPoint.data(), mountPoint.size());
  char* const unescapedRoot = held + mountPoint.size();
  const size_t rootLength = Unescape(root, unescapedRoot);
  if (!Holds(std::string_view(unescapedRoot, rootLength), mounts.path)) {
    std::free(held);
    return;
  }
  char* const unescapedMountPoint = unescapedRoot + rootLength + 1;
  Unescape(mountPoint, unescapedMountPoint);
  mounts.mounts[mounts.count++] = {held, std::string_view(held, mountPoint.size()), unescapedMountPoint,
                                   rootLength};
}

// Drops the mounts at mountPoint (as written), which a later one covers, so
// that covered mounts never fill the table.
void Cover(GroupMounts& mounts, std::string_view mountPoint) {
  size_t kept = 0;
  for (size_t i = 0; i < mounts.count; ++i) {
    if (mounts.mounts[i].writtenMountPoint == mountPoint) {
      std::free(mounts.mounts[i].held);
    } else {
      mounts.mounts[kept++] = mounts.mounts[i];
    }
  }
  mounts.count = kept;
}

}  // namespace

void ParseMountinfoLine(std::string_view line, MountSearch& search) {
  for (int field = 0; field < 3; ++field) TakeField(line, ' ');  // the mount's id, its parent's, the device
  const std::string_view root = TakeField(line, ' ');
  const std::string_view mountPoint = TakeField(line, ' ');
  Cover(search.unified, mountPoint);
  Cover(search.memory, mountPoint);
  // The mount's options and optional fields, up to the separator.
  while (!line.empty() && TakeField(line, ' ') != "-") {
  }
  const std::string_view type = TakeField(line, ' ');
  TakeField(line, ' ');  // the source
  if (type == "cgroup2") AddMount(search.unified, root, mountPoint);
  if (type == "cgroup" && ListHolds(line, "memory")) AddMount(search.memory, root, mountPoint);
}

const GroupMount* ChosenMount(const GroupMounts& mounts) {
  const GroupMount* chosen = nullptr;
  for (size_t i = 0; i < mounts.count; ++i) {
    const GroupMount& mount = mounts.mounts[i];
    if (chosen == nullptr || mount.rootLength < chosen->rootLength) chosen = &mount;
  }
  return chosen;
}

void ReleaseMountSearch(MountSearch& search) {
  for (GroupMounts* mounts : {&search.unified, &search.memory}) {
    for (size_t i = 0; i < mounts->count; ++i) std::free(mounts->mounts[i].held);
    mounts->count = 0;
  }
}

void ParseMemoryStatLine(std::string_view line, GroupStat& stat) {
  const std::string_view name = TakeField(line, ' ');
  const uint64_t bytes = NumberAt(line);
  if (bytes == kUnknown) return;
  if (name == "inactive_file" || name == "active_file") stat.file = AddCapped(stat.file, bytes);
  if (name == "total_inactive_file" || name == "total_active_file") {
    stat.totalFile = AddCapped(stat.totalFile, bytes);
  }
  if (name == "hierarchical_memory_limit") stat.hierarchicalLimit = bytes;
  if (name == "hierarchical_memsw_limit") stat.hierarchicalSwapLimit = bytes;
}
