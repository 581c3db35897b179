# The Windows program and the zip it ships in: a GUI-subsystem exe with the viewer's icon and
# version information, linked statically so that it needs only Windows' own DLLs, beside a README
# for Windows users and the licence texts of SDL2 and GLEW.
enable_language(RC)
set_target_properties(mandelbrot-viewer PROPERTIES WIN32_EXECUTABLE ON)
# -s: the debug information stays in the build tree's objects, out of the shipped exe.
# --no-insert-timestamp: a build time in the PE header would make every build's bytes differ.
target_link_options(mandelbrot-viewer PRIVATE -static -s -Wl,--no-insert-timestamp)

# The menu icons, in the sizes Windows shows: 16 and 32 pixels from the 48 one, 48 and 128.
find_program(IMAGEMAGICK_CONVERT convert REQUIRED)
set(icons ${PROJECT_SOURCE_DIR}/desktop/icons)
set(icon ${CMAKE_CURRENT_BINARY_DIR}/mandelbrot-viewer.ico)
add_custom_command(OUTPUT ${icon}
  COMMAND ${IMAGEMAGICK_CONVERT}
          ( ${icons}/48x48/apps/mandelbrot-viewer.png -resize 16x16 )
          ( ${icons}/48x48/apps/mandelbrot-viewer.png -resize 32x32 )
          ${icons}/48x48/apps/mandelbrot-viewer.png
          ${icons}/128x128/apps/mandelbrot-viewer.png ${icon}
  DEPENDS ${icons}/48x48/apps/mandelbrot-viewer.png ${icons}/128x128/apps/mandelbrot-viewer.png
  COMMENT "Making the Windows icon"
  VERBATIM)
set(ICON_FILE ${icon})
configure_file(desktop/windows/mandelbrot-viewer.rc.in mandelbrot-viewer.rc @ONLY)
target_sources(mandelbrot-viewer PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/mandelbrot-viewer.rc)
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/mandelbrot-viewer.rc PROPERTIES
  OBJECT_DEPENDS "${icon};${PROJECT_SOURCE_DIR}/desktop/windows/mandelbrot-viewer.exe.manifest")

set(package mandelbrot-viewer-${PROJECT_VERSION}-windows-x64)
set(zip ${CMAKE_CURRENT_BINARY_DIR}/${package}.zip)
set(folder ${CMAKE_CURRENT_BINARY_DIR}/${package})
# Windows' own line ends, so that any editor shows the lines.
configure_file(desktop/windows/README.txt ${folder}/README.txt @ONLY NEWLINE_STYLE CRLF)
set(licences ${SDL2_PREFIX}/share/licenses/SDL2-LICENSE.txt
             ${GLEW_PREFIX}/share/licenses/GLEW-LICENSE.txt)
# The members in a fixed order with fixed owners, modes and times (SOURCE_DATE_EPOCH, the commit's
# date, when set), so that the zip's bytes depend on neither the umask nor the file system.
find_program(BSDTAR bsdtar REQUIRED)
string(TIMESTAMP packed_at "%s" UTC)
set(exe mandelbrot-viewer${CMAKE_EXECUTABLE_SUFFIX})
set(members README.txt ${exe})
foreach(licence IN LISTS licences)
  cmake_path(GET licence FILENAME name)
  list(APPEND members ${name})
endforeach()
list(SORT members)
set(mtree "#mtree\n/set type=file uid=0 gid=0 mode=0644 time=${packed_at}.0\n")
string(APPEND mtree "${package} type=dir mode=0755\n")
foreach(member IN LISTS members)
  string(APPEND mtree "${package}/${member}")
  if(member STREQUAL exe)
    string(APPEND mtree " mode=0755")
  endif()
  string(APPEND mtree "\n")
endforeach()
set(mtree_file ${CMAKE_CURRENT_BINARY_DIR}/${package}.mtree)
file(GENERATE OUTPUT ${mtree_file} CONTENT "${mtree}")
add_custom_command(OUTPUT ${zip} ${CMAKE_CURRENT_BINARY_DIR}/SHA256SUMS
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:mandelbrot-viewer> ${licences} ${folder}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  # A zip holds local times: UTC makes them the same everywhere.
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${BSDTAR} -cf ${zip} --format zip @${mtree_file}
  COMMAND ${CMAKE_COMMAND} -DFILES=${zip} -P ${PROJECT_SOURCE_DIR}/cmake/WriteChecksums.cmake
  DEPENDS mandelbrot-viewer ${licences} ${folder}/README.txt ${mtree_file}
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  COMMENT "Packing ${package}.zip"
  VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${zip})
