# SDL2 and GLEW for Windows, both static, as tools/windows-deps built them into WINDOWS_DEPS.
set(WINDOWS_DEPS "" CACHE PATH "Folder where tools/windows-deps built SDL2 and GLEW")
if(NOT EXISTS "${WINDOWS_DEPS}/locations.cmake")
  message(FATAL_ERROR "Run tools/windows-deps first (make windows does), and pass its folder "
                      "as WINDOWS_DEPS")
endif()
include(${WINDOWS_DEPS}/locations.cmake)

set(SDL2_DIR ${SDL2_PREFIX}/lib/cmake/SDL2)
find_package(SDL2 CONFIG REQUIRED)
# The program's own main() runs; SDL needs no entry point of its own on Windows.
add_compile_definitions(SDL_MAIN_HANDLED)

add_library(GLEW::GLEW STATIC IMPORTED)
set_target_properties(GLEW::GLEW PROPERTIES
  IMPORTED_LOCATION ${GLEW_PREFIX}/lib/libglew32s.a
  INTERFACE_INCLUDE_DIRECTORIES ${GLEW_PREFIX}/include
  INTERFACE_COMPILE_DEFINITIONS GLEW_STATIC
  INTERFACE_LINK_LIBRARIES OpenGL::GL)
