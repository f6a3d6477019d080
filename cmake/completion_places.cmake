# Run by the install: sets diceZshCompletions and diceFishCompletions to the
# folders, without DESTDIR, where zsh and fish look for the completions of
# a program installed under CMAKE_INSTALL_PREFIX, which may be given as late
# as the install (cmake --install --prefix). DICE_ZSH_COMPLETIONS_DIR and
# DICE_FISH_COMPLETIONS_DIR, where set, name them instead: relative to the
# prefix, or absolute.
#
# zsh looks in share/zsh/site-functions under its own prefix, and Debian's
# zsh in /usr/local/share/zsh/site-functions too, but for packages in
# /usr/share/zsh/vendor-completions. Debian's and Fedora's fish look in
# /usr/share/fish/vendor_completions.d for packages, and for a local install
# in /usr/local only in the administrator's /etc/fish/completions (unless
# XDG_DATA_DIRS names /usr/local/share, which a console or ssh login does
# not); under any other prefix, in the vendor folder of its own prefix.
function(dice_completion_place variable setting default)
  if(setting STREQUAL "")
    set(setting "${default}")
  endif()
  if(NOT IS_ABSOLUTE "${setting}")
    set(setting "${CMAKE_INSTALL_PREFIX}/${setting}")
  endif()
  set(${variable} "${setting}" PARENT_SCOPE)
endfunction()

set(zshDefault ${DICE_INSTALL_DATADIR}/zsh/site-functions)
set(fishDefault ${DICE_INSTALL_DATADIR}/fish/vendor_completions.d)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(zshDefault ${DICE_INSTALL_DATADIR}/zsh/vendor-completions)
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr/local")
  set(fishDefault /etc/fish/completions)
endif()
dice_completion_place(diceZshCompletions "${DICE_ZSH_COMPLETIONS_DIR}" ${zshDefault})
dice_completion_place(diceFishCompletions "${DICE_FISH_COMPLETIONS_DIR}" ${fishDefault})
