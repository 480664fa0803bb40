# Where a user's install puts the Linux program, as Debian lays out an xscreensaver GL hack:
# `cmake --install build/linux --prefix P` and the Debian package from
# `cmake --build build/linux --target package`. The program finds its pictures two levels
# above itself (P/libexec/xscreensaver -> P/share/mirvane), so these paths are fixed rather
# than taken from GNUInstallDirs.
set(MIRVANE_PACKAGE_DIR ${CMAKE_SOURCE_DIR}/package/linux)

install(TARGETS mirvane RUNTIME DESTINATION libexec/xscreensaver)
if(TARGET mirvane-wayland)
  # The Wayland program is run by command (swayidle), so it is on PATH; it reads the same
  # P/share/mirvane, one level above itself. Its manual page is mirvane.6.
  install(TARGETS mirvane-wayland RUNTIME DESTINATION bin)
  install(FILES ${MIRVANE_PACKAGE_DIR}/mirvane-wayland.6 DESTINATION share/man/man6)
endif()
install(FILES ${CMAKE_BINARY_DIR}/Mirvane.ini ${PICTURE_OUTPUTS} DESTINATION share/mirvane)
install(FILES ${MIRVANE_PACKAGE_DIR}/mirvane.xml DESTINATION share/xscreensaver/config)
install(FILES ${MIRVANE_PACKAGE_DIR}/mirvane.6 DESTINATION share/man/man6)
install(FILES ${MIRVANE_PACKAGE_DIR}/mirvane-add-to-xscreensaver.1 DESTINATION share/man/man1)
install(PROGRAMS ${MIRVANE_PACKAGE_DIR}/mirvane-add-to-xscreensaver DESTINATION bin)
install(FILES ${MIRVANE_PACKAGE_DIR}/copyright DESTINATION share/doc/mirvane)

# The .desktop files name the programs by their full paths, under the prefix given to
# `cmake --install` (or /usr in the package), which is known only then. They are made in a
# folder of the build tree named for the destination and removed once installed, so
# installs into two prefixes at once share no file. The idle mode's autostart entry goes
# beside the pictures, not into /etc/xdg/autostart: each user who wants it copies it
# (README), as no desktop should start a saver for everyone.
if(TARGET mirvane-wayland)
  set(install_idle_desktop "
  set(MIRVANE_WAYLAND_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/bin/mirvane-wayland\")
  configure_file(\"${MIRVANE_PACKAGE_DIR}/mirvane-idle.desktop.in\" \"\${folder}/mirvane-idle.desktop\" @ONLY)
  file(INSTALL \"\${folder}/mirvane-idle.desktop\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/mirvane\")")
endif()
install(CODE "
  string(MD5 destination \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
  set(folder \"${CMAKE_CURRENT_BINARY_DIR}/desktop-\${destination}\")
  set(MIRVANE_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/libexec/xscreensaver/mirvane\")
  configure_file(\"${MIRVANE_PACKAGE_DIR}/mirvane.desktop.in\" \"\${folder}/mirvane.desktop\" @ONLY)
  file(INSTALL \"\${folder}/mirvane.desktop\" DESTINATION \"\${CMAKE_INSTALL_PREFIX}/share/applications/screensavers\")
  ${install_idle_desktop}
  file(REMOVE_RECURSE \"\${folder}\")
")

if(NOT MIRVANE_TESTS)
  # Hardening flags as Debian builds its packages; lintian looks for them.
  target_compile_options(mirvane PRIVATE -fstack-protector-strong
    $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
  target_link_options(mirvane PRIVATE -Wl,-z,relro -Wl,-z,now)
  set_target_properties(mirvane PROPERTIES POSITION_INDEPENDENT_CODE ON)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME mirvane)
  set(CPACK_PACKAGE_VENDOR "The Mirvane developers")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_STRIP_FILES ON)
  # mirvane_VERSION_ARCH.deb, ARCH being `dpkg --print-architecture`, as Debian names it.
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Mirvane maintainers <maintainers@users.noreply.c-seed-ad4b9e69.example>")
  set(CPACK_DEBIAN_PACKAGE_SECTION x11)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver | xfce4-screensaver | xsecurelock")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "rippling night sky screen saver for xscreensaver and its peers")
  # The long description, after the summary line; CPack indents it and marks empty lines.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Mirvane is a full-screen OpenGL screen saver: a night sky ripples like a
reflection in water, a crowd of small walkers wanders across it in the four
screen directions, and a glowing mandala fades in and out in front of them.

It runs as an xscreensaver GL hack, under MATE and Xfce screensaver, and as
xsecurelock's saver, or on its own in a window or over the whole screen.
The command mirvane-add-to-xscreensaver adds it to a user's xscreensaver
list.")
  if(TARGET mirvane-wayland)
    target_compile_options(mirvane-wayland PRIVATE -fstack-protector-strong
      $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>)
    target_link_options(mirvane-wayland PRIVATE -Wl,-z,relro -Wl,-z,now)
    set_target_properties(mirvane-wayland PROPERTIES POSITION_INDEPENDENT_CODE ON)
    string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

On Wayland desktops, mirvane-wayland covers every output with the same scene
and ends on input; swayidle runs it after a time without input, or it waits
for the session to be idle itself (GNOME, KDE Plasma, sway), started at login
from the autostart entry in /usr/share/mirvane.")
    string(APPEND CPACK_DEBIAN_PACKAGE_SUGGESTS ", swayidle")
  endif()
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # What Debian's own tools do to a package's files (see the script); `cmake --install`
  # leaves them as they are, the manual pages uncompressed.
  set(CPACK_MIRVANE_CHANGELOG ${MIRVANE_PACKAGE_DIR}/changelog)
  set(CPACK_PRE_BUILD_SCRIPTS ${MIRVANE_PACKAGE_DIR}/finish_staging.cmake)
  include(CPack)
endif()
