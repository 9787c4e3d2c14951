# Writes the bash completion of davrinex-export from the options its --help
# lists: every option name; for an option with choices (TEXT:{a,b}) the
# choices, for one of PATH_OPTIONS file names, for any other value nothing;
# file names for the logs.
#   cmake -DEXE=davrinex-export -DOUTPUT=file "-DPATH_OPTIONS=--output --onto" -P completion.cmake
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${EXE}" --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXE} --help: exit ${status}")
endif()
# Brackets and semicolons have meanings in CMake lists: none is needed here.
string(REGEX REPLACE "[][;]" " " help "${help}")
string(REPLACE "\n" ";" lines "${help}")
separate_arguments(path_options UNIX_COMMAND "${PATH_OPTIONS}")

set(words)
set(path_names)
set(value_names)
set(choice_cases)
foreach(line IN LISTS lines)
  # "  -o,--output TEXT ...", "  --format TEXT:{mp4,webm}=mp4", "  --force",
  # "  --nick,--pitch TEXT" (other long names after the first)
  if(NOT line MATCHES "^  (-[A-Za-z0-9],)?(--[a-z0-9][a-z0-9-]*)((,--[a-z0-9][a-z0-9-]*)*)( (TEXT|INT|UINT|FLOAT)(:\\{([^}]*)\\})?)?")
    continue()
  endif()
  set(short "${CMAKE_MATCH_1}")
  set(long "${CMAKE_MATCH_2}")
  set(others "${CMAKE_MATCH_3}")
  set(type "${CMAKE_MATCH_6}")
  set(choices "${CMAKE_MATCH_8}")
  set(names "${long}")
  if(short)
    string(REPLACE "," "" short "${short}")
    set(names "${short}|${long}")
    list(APPEND words "${short}")
  endif()
  list(APPEND words "${long}")
  if(others)
    string(REPLACE "," "|" alternatives "${others}")
    string(APPEND names "${alternatives}")
    string(REPLACE "," ";" others "${others}")
    list(APPEND words ${others})
  endif()
  if(NOT type)
    continue()
  endif()
  if(choices)
    string(REPLACE "," " " choices "${choices}")
    string(APPEND choice_cases "    ${names}) mapfile -t COMPREPLY < <(compgen -W \"${choices}\" -- \"$cur\"); return ;;\n")
  elseif(long IN_LIST path_options)
    list(APPEND path_names "${names}")
  else()
    list(APPEND value_names "${names}")
  endif()
endforeach()
if(NOT words)
  message(FATAL_ERROR "${EXE} --help lists no options")
endif()

list(JOIN words " " words)
list(JOIN path_names "|" path_names)
list(JOIN value_names "|" value_names)
set(path_case "")
if(path_names)
  set(path_case "    ${path_names}) _davrinex_export_files; return ;;\n")
endif()
set(value_case "")
if(value_names)
  set(value_case "    ${value_names}) COMPREPLY=(); return ;;\n")
endif()
file(WRITE "${OUTPUT}" "# bash completion for davrinex-export -*- shell-script -*-
# Made by the build from the program's --help.

_davrinex_export_files() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")
}

_davrinex_export() {
  local cur=\${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=\${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
${path_case}${choice_cases}${value_case}  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W \"${words}\" -- \"$cur\")
    return
  fi
  _davrinex_export_files
}
complete -F _davrinex_export davrinex-export
")
