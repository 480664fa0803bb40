# Included from the Windows build: minimal_gl.exe, the reference program for the start-up
# benchmark. Built only on request (scripts/bench), and kept out of the folder beside
# Mirvane.scr so it never reaches the package.
add_executable(minimal_gl WIN32 EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/minimal_gl.cpp)
set_target_properties(minimal_gl PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
target_link_options(minimal_gl PRIVATE -static -static-libgcc -static-libstdc++)
target_link_libraries(minimal_gl PRIVATE opengl32 gdi32)
