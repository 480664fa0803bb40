# The Windows installer, Mirvane-<version>-setup.exe beside the program, built with every
# build (or alone: `cmake --build build/win32 --target installer`) by NSIS's makensis from
# installer.nsi.in with the build's own files.
find_program(MAKENSIS makensis)
set(MIRVANE_INSTALLER ${CMAKE_BINARY_DIR}/Mirvane-${PROJECT_VERSION}-setup.exe)
configure_file(${CMAKE_CURRENT_LIST_DIR}/installer.nsi.in ${CMAKE_BINARY_DIR}/generated/installer.nsi @ONLY)
if(MAKENSIS)
  # Warnings are errors here too, as they are for the compilers.
  set(installer_command ${MAKENSIS} -V2 -WX ${CMAKE_BINARY_DIR}/generated/installer.nsi)
else()
  set(installer_command ${CMAKE_COMMAND} -E echo "makensis not found: scripts/setup installs NSIS"
                        COMMAND ${CMAKE_COMMAND} -E false)
endif()
add_custom_command(OUTPUT ${MIRVANE_INSTALLER}
  COMMAND ${installer_command}
  DEPENDS Mirvane ${CMAKE_BINARY_DIR}/Mirvane.ini ${PICTURE_OUTPUTS} ${MIRVANE_ICON}
          ${CMAKE_BINARY_DIR}/generated/installer.nsi
  COMMENT "Building the installer with NSIS")
add_custom_target(installer ALL DEPENDS ${MIRVANE_INSTALLER})
