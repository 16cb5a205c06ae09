# Copies a folder of the source tree beside the program in the build tree, so
# that the build tree works like a portable copy.
#   cmake -DFROM=<dir> -DTO=<dir> -DKEEP_EXISTING=<ON|OFF> -P copy_folder.cmake
# KEEP_EXISTING: never replace a file that is already there. The build tree's
# "Images" is where a developer's saved drawings land; a rebuild must not
# overwrite one that happens to carry an example's name.
if(NOT IS_DIRECTORY "${FROM}")
  file(MAKE_DIRECTORY "${TO}")
  return()
endif()
file(GLOB_RECURSE files RELATIVE "${FROM}" "${FROM}/*")
foreach(f IN LISTS files)
  if(KEEP_EXISTING AND EXISTS "${TO}/${f}")
    continue()
  endif()
  get_filename_component(dir "${TO}/${f}" DIRECTORY)
  file(COPY "${FROM}/${f}" DESTINATION "${dir}")
endforeach()
file(MAKE_DIRECTORY "${TO}")
