# The icon group MAINICON from the project's own PNG images, one per size. An icon group is a
# directory resource that lists RT_ICON resources; Windows takes PNG images in them, so each
# PNG goes in unchanged and only the directory (sizes and byte counts) is written here.
function(quorvex_icon_resources images_var directory_var)
  set(images "")
  math(EXPR count "${ARGC} - 2")
  set(directory "  0, 1, ${count}")
  set(id 1)
  foreach(png IN LISTS ARGN)
    if(NOT png MATCHES "-([0-9]+)\\.png$")
      message(FATAL_ERROR "icon image without its size in the name: ${png}")
    endif()
    set(size ${CMAKE_MATCH_1})
    # The directory stores 256 as 0, since its width and height are single bytes.
    math(EXPR byte "${size} % 256")
    math(EXPR width_height "${byte} + ${byte} * 256")
    file(SIZE ${png} length)
    string(APPEND images "${id} 3 \"${png}\"\n")
    # Width and height, colour count and reserved, planes, bits per pixel, bytes, id.
    string(APPEND directory ",\n  ${width_height}, 0, 1, 32, ${length}L, ${id}")
    math(EXPR id "${id} + 1")
  endforeach()
  set(${images_var} "${images}" PARENT_SCOPE)
  set(${directory_var} "${directory}" PARENT_SCOPE)
endfunction()
