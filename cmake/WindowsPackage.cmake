# The Windows program and the zip it ships in: a GUI-subsystem exe with the viewer's icon and
# version information, linked statically so that it needs only Windows' own DLLs, beside a README
# for Windows users and the licence texts of SDL2 and GLEW.
enable_language(RC)
set_target_properties(mandelbrot-viewer PROPERTIES WIN32_EXECUTABLE ON)
# -s: the debug information stays in the build tree's objects, out of the shipped exe.
target_link_options(mandelbrot-viewer PRIVATE -static -s)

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
add_custom_command(OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:mandelbrot-viewer> ${licences} ${folder}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${zip}
  COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${package}
  DEPENDS mandelbrot-viewer ${licences} ${folder}/README.txt
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
  COMMENT "Packing ${package}.zip"
  VERBATIM)
add_custom_target(windows-zip ALL DEPENDS ${zip})
