# The control group of CI's memory check, sourced by .ci/run: a group of
# CI's own, limited to 64 MiB and no swap, on cgroup v1's memory controller
# or on cgroup v2, by each one's rules.
#
#   make_control_group     makes it, or fails with the write that the kernel
#                          refused in control_group_refusal
#   in_group COMMAND...    runs a command in it
#   group_usage, group_file_cache
#                          the memory that it uses, and the file cache of that
#   release_control_group  undoes all that make_control_group did
#
# swap_accounted says whether the kernel accounts swap to groups.

control_group=
control_group_refusal=
swap_accounted=
v1_root=
v2_root=
mounted_for_group=
# The commands that undo what make_control_group did, in the order done.
control_group_undo=()

# Writes a value into a file of a control group; where the kernel refuses
# it, names the write and the kernel's reason, and fails. (These functions
# return 0 by name: a bare return in CI's exit trap would return the status
# that CI exits with.)
group_write() {
  local error
  error=$({ printf '%s\n' "$2" >"$1"; } 2>&1) && return 0
  control_group_refusal="the kernel refused \"$2\" in $1 (${error##*: })"
  return 1
}

group_mkdir() {
  local error
  if error=$(mkdir "$1" 2>&1); then
    control_group_undo+=("group_rmdir $(printf %q "$1")")
    return 0
  fi
  control_group_refusal="the kernel refused to make $1 (${error##*: })"
  return 1
}

# A group is removed once the last of its processes has ended.
group_rmdir() {
  local tries
  for ((tries = 0; tries < 9; tries++)); do
    rmdir "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  rmdir "$1"
}

# Moves every process of a group into another; one that has ended since
# the list was read is passed over.
group_move_processes() {
  local process
  while read -r process; do
    echo "$process" >"$2/cgroup.procs" 2>/dev/null || [ ! -e "/proc/$process" ]
  done <"$1/cgroup.procs"
}

# The mount points of cgroup v1's memory controller and of cgroup v2 with
# it, from a mountinfo file, each with a prefix.
find_hierarchies() {
  local mounts
  mounts=$(awk '{ for (i = 7; i <= NF; i++) if ($i == "-") { print $(i + 1), $5, $(i + 3); break } }' "$1")
  v1_root=$(awk '$1 == "cgroup" && $3 ~ /(^|,)memory(,|$)/ { print $2; exit }' <<<"$mounts")
  v2_root=$(awk '$1 == "cgroup2" { print $2; exit }' <<<"$mounts")
  [ -z "$v1_root" ] || v1_root=$2$v1_root
  [ -z "$v2_root" ] || v2_root=$2$v2_root
  # A v2 hierarchy beside v1's controllers may have none of its own.
  [ -n "$v2_root" ] && grep -qw memory "$v2_root/cgroup.controllers" || v2_root=
}

# cgroup v1: a group of its own under CI's, with the limit.
make_v1_group() {
  local own
  own=$v1_root$(sed -n 's/^[0-9]*:\([^:]*,\)\{0,1\}memory\(,[^:]*\)\{0,1\}://p' /proc/self/cgroup)
  control_group=$own/dice-ci-$$
  group_mkdir "$control_group" && group_write "$control_group/memory.limit_in_bytes" $((64 << 20)) || return
  if [ -e "$control_group/memory.memsw.limit_in_bytes" ]; then
    swap_accounted=yes
    group_write "$control_group/memory.memsw.limit_in_bytes" $((64 << 20))
  fi
}

# cgroup v2, where a group with processes of its own hands no controller to
# its children (the root alone may): the group goes under the nearest of
# CI's groups that hands the memory controller on already. Where none does,
# CI's group is the root of the hierarchy that it sees (a container's):
# CI's shell moves into a leaf of its own first, and its group then hands
# the controller on, which the kernel refuses while other processes are in
# it.
make_v2_group() {
  local own parent
  own=$v2_root$(sed -n 's/^0:://p' /proc/self/cgroup)
  own=${own%/}
  parent=$own
  while ! grep -qw memory "$parent/cgroup.subtree_control"; do
    if [ "$parent" = "$v2_root" ]; then
      parent=
      break
    fi
    parent=${parent%/*}
  done
  if [ -z "$parent" ]; then
    parent=$own
    if ! grep -qw memory "$own/cgroup.controllers"; then
      control_group_refusal="$own is not given the memory controller"
      control_group_refusal+=" (its controllers: $(cat "$own/cgroup.controllers"))"
      return 1
    fi
    local leaf=$own/dice-ci-shell-$$
    group_mkdir "$leaf" || return
    control_group_undo+=("group_move_processes $(printf %q "$leaf") $(printf %q "$own")")
    group_write "$leaf/cgroup.procs" $$ || return
    if ! group_write "$own/cgroup.subtree_control" +memory; then
      control_group_refusal+="; other processes than CI's are in $own: $(wc -l <"$own/cgroup.procs")"
      return 1
    fi
    control_group_undo+=("group_write $(printf %q "$own/cgroup.subtree_control") -memory")
  fi
  control_group=$parent/dice-ci-$$
  group_mkdir "$control_group" && group_write "$control_group/memory.max" $((64 << 20)) || return
  if [ -e "$control_group/memory.swap.max" ]; then
    swap_accounted=yes
    group_write "$control_group/memory.swap.max" 0
  fi
}

# The nearest of CI's ancestors whose root is not CI's: in a chroot, which
# shows none of the machine's mounts, the machine's hierarchy is reached
# through that one's root.
outside_ancestor() {
  local own process=$$
  own=$(stat -L -c %d:%i /)
  while process=$(awk '$1 == "PPid:" { print $2 }' "/proc/$process/status") && [ "$process" -gt 1 ]; do
    local root
    root=$(stat -L -c %d:%i "/proc/$process/root" 2>/dev/null) || continue
    [ "$root" = "$own" ] || { echo "$process"; return 0; }
  done
  return 1
}

make_control_group() {
  local ancestor
  swap_accounted=no
  find_hierarchies /proc/self/mountinfo ""
  if [ -z "$v1_root$v2_root" ] && ancestor=$(outside_ancestor); then
    find_hierarchies "/proc/$ancestor/mountinfo" "/proc/$ancestor/root"
    mounted_for_group=yes
  fi
  if [ -n "$v1_root" ]; then
    make_v1_group
  elif [ -n "$v2_root" ]; then
    make_v2_group
  else
    control_group_refusal="no cgroup hierarchy with the memory controller is mounted"
    return 1
  fi
}

# Where CI's root shows no hierarchy, dice could not find its group's limit
# either: what runs in the group runs in a mount namespace of its own, where
# the hierarchy is mounted under /sys/fs/cgroup as on the machine, after
# /sys is made private there, so that none of it is seen outside.
in_group() {
  local view=
  if [ -n "$mounted_for_group" ] && [ -n "$v1_root" ]; then
    view='mount --make-rprivate /sys && mount -t tmpfs cgroups /sys/fs/cgroup && mkdir /sys/fs/cgroup/memory &&
      mount -t cgroup -o memory cgroup /sys/fs/cgroup/memory && '
  elif [ -n "$mounted_for_group" ]; then
    view='mount --make-rprivate /sys && mount -t cgroup2 cgroup2 /sys/fs/cgroup && '
  fi
  ${view:+unshare -m --propagation unchanged} sh -c "$view"'echo $$ >"$1/cgroup.procs" && shift && exec "$@"' sh \
    "$control_group" "$@"
}

group_usage() {
  if [ -e "$control_group/memory.current" ]; then cat "$control_group/memory.current"; else
    cat "$control_group/memory.usage_in_bytes"; fi
}

group_file_cache() {
  local prefix=total_
  [ ! -e "$control_group/memory.current" ] || prefix=
  awk -v p="$prefix" '$1 == p "inactive_file" || $1 == p "active_file" { n += $2 } END { print n + 0 }' \
    "$control_group/memory.stat"
}

# Ends whatever a failure left running in the group (CI's own runs), then
# undoes the rest, the last thing done first.
release_control_group() {
  local i
  if [ -n "$control_group" ] && [ -e "$control_group/cgroup.procs" ]; then
    xargs -r kill -KILL <"$control_group/cgroup.procs" 2>/dev/null
  fi
  for ((i = ${#control_group_undo[@]} - 1; i >= 0; i--)); do
    eval "${control_group_undo[i]}" || echo ".ci/run: could not undo: ${control_group_undo[i]}" >&2
  done
  control_group_undo=()
  control_group=
}
