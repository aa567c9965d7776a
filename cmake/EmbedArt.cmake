# cmake -DOUT=art_en.cpp -DFOLDER=resources/art -P EmbedArt.cmake: writes the
# English set's icons and bitmaps as byte arrays under their numbers, from
# the folder's files named icon-ID-SIZE.png and bitmap-ID.png / bitmap-ID@2x.png.
file(GLOB FILES ${FOLDER}/*.png)
list(SORT FILES)
set(arrays "")
set(icon_ids "")
set(bitmap_ids "")
set(n 0)
foreach(f ${FILES})
  get_filename_component(name ${f} NAME)
  if(name MATCHES "^icon-([0-9]+)-([0-9]+)\\.png$")
    set(id ${CMAKE_MATCH_1})
    set(order ${CMAKE_MATCH_2})
    list(APPEND icon_ids ${id})
    set(kind icon)
  elseif(name MATCHES "^bitmap-([0-9]+)(@2x)?\\.png$")
    set(id ${CMAKE_MATCH_1})
    if(CMAKE_MATCH_2)
      set(order 2)
    else()
      set(order 1)
    endif()
    list(APPEND bitmap_ids ${id})
    set(kind bitmap)
  else()
    message(FATAL_ERROR "${f}: not an icon-ID-SIZE.png or bitmap-ID[@2x].png")
  endif()
  file(READ ${f} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "(([^,]*,){24})" "\\1\n    " bytes "${bytes}")
  string(APPEND arrays "constexpr unsigned char kData${n}[] = {\n    ${bytes}\n};\n")
  # Zero-padded so that a plain sort puts the sizes in order.
  string(LENGTH "${order}" len)
  math(EXPR pad "6 - ${len}")
  string(REPEAT "0" ${pad} zeros)
  list(APPEND ${kind}_${id} "${zeros}${order}:${n}")
  math(EXPR n "${n} + 1")
endforeach()

function(emit kind ids out)
  list(REMOVE_DUPLICATES ids)
  list(SORT ids COMPARE NATURAL)
  set(text "")
  set(table "")
  foreach(id ${ids})
    set(entries ${${kind}_${id}})
    list(SORT entries)
    set(images "")
    foreach(e ${entries})
      string(REGEX REPLACE "^[0-9]+:" "" index "${e}")
      string(APPEND images "{kData${index}, sizeof kData${index}}, ")
    endforeach()
    string(APPEND text "constexpr ImageData k_${kind}${id}[] = {${images}};\n")
    string(APPEND table "    {${id}, k_${kind}${id}},\n")
  endforeach()
  if(ids)
    string(APPEND text "constexpr ImageResource k_${kind}s[] = {\n${table}};\n")
  else()
    set(text "constexpr std::span<const ImageResource> k_${kind}s;\n")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
emit(icon "${icon_ids}" icons)
emit(bitmap "${bitmap_ids}" bitmaps)

set(content "// Made by the build from resources/art/ (cmake/EmbedArt.cmake); do not edit.
#include \"resources/string_table.h\"

namespace {
${arrays}
${icons}
${bitmaps}
}  // namespace

std::span<const ImageResource> EnglishIcons() { return k_icons; }
std::span<const ImageResource> EnglishBitmaps() { return k_bitmaps; }
")
file(WRITE ${OUT} "${content}")
