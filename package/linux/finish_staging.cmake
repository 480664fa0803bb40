# Run by CPack on the Debian package's staging folder before it is packed, to finish it as
# Debian's own tools would: the program without the sections a stripped binary still keeps,
# the manual pages compressed (gzip -9n: the most, with no name or time stamp), the
# package's changelog beside its copyright, compressed the same way, and every folder 755
# (CMake makes them under the builder's umask).
set(staged ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
file(GLOB_RECURSE folders LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/*)
foreach(folder ${folders})
  if(IS_DIRECTORY ${folder})
    file(CHMOD ${folder} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                     WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                        ${staged}/libexec/xscreensaver/mirvane COMMAND_ERROR_IS_FATAL ANY)
if(EXISTS ${staged}/bin/mirvane-wayland)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note
                          ${staged}/bin/mirvane-wayland COMMAND_ERROR_IS_FATAL ANY)
endif()
file(GLOB pages ${staged}/share/man/man*/*)
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(changelog ${staged}/share/doc/${CPACK_PACKAGE_NAME}/changelog.gz)
execute_process(COMMAND gzip -9nc ${CPACK_MIRVANE_CHANGELOG} OUTPUT_FILE ${changelog} COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD ${changelog} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
