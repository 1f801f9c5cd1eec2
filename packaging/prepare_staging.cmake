# Run by cpack after the files are staged and before they are packed. The
# Debian package gets what a distribution wants: the machine-readable
# copyright file, a change log in Debian's format made from NEWS.md, a
# compressed manual page, and no .comment section in the program.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
if(EXISTS "${stage}/usr")
  set(root "${stage}/usr")
else()
  set(root "${stage}")
endif()
set(doc "${root}/share/doc/tavlorn")

# Debian's copyright file stands in for the licence; README and NEWS are for
# the archives.
file(REMOVE "${doc}/README.md" "${doc}/LICENSE" "${doc}/NEWS.md")
configure_file("${TAVLORN_SOURCE_DIR}/packaging/copyright" "${doc}/copyright"
               COPYONLY)

# lintian's info tag on fortified functions does not apply (see the file).
configure_file("${TAVLORN_SOURCE_DIR}/packaging/lintian-overrides"
               "${root}/share/lintian/overrides/tavlorn" COPYONLY)

# Day of the week of a date, 0 for Sunday (Sakamoto's method).
function(week_day year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR result "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# NEWS.md: "## VERSION (YYYY-MM-DD)" headings, "- " items, continuation lines
# indented by two blanks.
set(names Sun Mon Tue Wed Thu Fri Sat)
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(maintainer "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
file(STRINGS "${TAVLORN_SOURCE_DIR}/NEWS.md" lines)
set(log "")
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9]+)-([0-9]+)-([0-9]+)\\)$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")
    math(EXPR day "${CMAKE_MATCH_4}")
    week_day(${year} ${month} ${day} dow)
    list(GET names ${dow} dayName)
    math(EXPR monthIndex "${month} - 1")
    list(GET months ${monthIndex} monthName)
    if(day LESS 10)
      set(day "0${day}")
    endif()
    string(APPEND log "${trailer}tavlorn (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${maintainer}  ${dayName}, ${day} ${monthName} ${year} 00:00:00 +0000\n\n")
  elseif(NOT trailer STREQUAL "" AND line MATCHES "^- (.*)$")
    string(APPEND log "  * ${CMAKE_MATCH_1}\n")
  elseif(NOT trailer STREQUAL "" AND line MATCHES "^  (.*)$")
    string(APPEND log "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(REGEX REPLACE "\n\n$" "\n" trailer "${trailer}")
string(APPEND log "${trailer}")
file(WRITE "${doc}/changelog" "${log}")

# gzip -n leaves out the name and time stamp, so the bytes depend on the
# content alone.
foreach(file "${doc}/changelog" "${root}/share/man/man1/tavlorn.1"
             "${root}/share/man/man1/tavlorn-patch.1"
             "${root}/share/man/man1/tavlorn-diff.1"
             "${root}/share/man/man1/tavlorn-find.1"
             "${root}/share/man/man1/tavlorn-edit.1")
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()

if(TAVLORN_OBJCOPY)
  foreach(program tavlorn tavlorn-patch tavlorn-diff tavlorn-find tavlorn-edit)
    execute_process(COMMAND "${TAVLORN_OBJCOPY}" --remove-section=.comment
                            "${root}/bin/${program}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "objcopy failed on ${program}")
    endif()
  endforeach()
endif()
