# Writes SHA256SUMS beside the files in FILES (all in one folder), in the form that
# `sha256sum --check` reads. CPack runs it after packaging, for the packages it then moves into
# its output folder.
if(DEFINED CPACK_PACKAGE_FILES)
  set(FILES ${CPACK_PACKAGE_FILES})
  set(folder ${CPACK_PACKAGE_DIRECTORY})
else()
  list(GET FILES 0 first)
  cmake_path(GET first PARENT_PATH folder)
endif()
set(sums "")
foreach(file IN LISTS FILES)
  file(SHA256 ${file} hash)
  cmake_path(GET file FILENAME name)
  string(APPEND sums "${hash}  ${name}\n")
endforeach()
file(WRITE ${folder}/SHA256SUMS "${sums}")
