# kestrela_log_categories(<library> HEADER <folder/File.h> CATEGORIES <identifier> <name> <description>
# ...): the diagnostic channels of kestrela_<library>, each a Qt logging category `<identifier>()` named
# <name> ("kestrela.store"), declared in the header and defined in a source of the library, both made
# in the build folder, as KDE's programs declare theirs. A library declares a channel once it has
# something to say on it. Each is listed in the categories file a desktop's log settings read
# (share/qlogging-categories6/kestrela.categories of the application folder; kestrela_write_log_categories).
function(kestrela_log_categories library)
  cmake_parse_arguments(ARG "" "HEADER" "CATEGORIES" ${ARGN})
  set(target kestrela_${library})
  set(generated "${CMAKE_BINARY_DIR}/log-categories")
  string(REGEX REPLACE "\\.h$" ".cpp" source "${ARG_HEADER}")
  get_filename_component(folder "${ARG_HEADER}" DIRECTORY)
  set(declarations "")
  set(definitions "#include \"${ARG_HEADER}\"\n\n")
  list(LENGTH ARG_CATEGORIES length)
  math(EXPR last "${length} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR n "${i} + 1")
    math(EXPR d "${i} + 2")
    list(GET ARG_CATEGORIES ${i} identifier)
    list(GET ARG_CATEGORIES ${n} name)
    list(GET ARG_CATEGORIES ${d} description)
    string(APPEND declarations "// \"${name}\": ${description}.\nQ_DECLARE_LOGGING_CATEGORY(${identifier})\n")
    string(APPEND definitions "Q_LOGGING_CATEGORY(${identifier}, \"${name}\", QtWarningMsg)\n")
    set_property(GLOBAL APPEND PROPERTY KESTRELA_LOG_CATEGORIES
                 "${name} Kestrela: ${description} DEFAULT_SEVERITY [WARNING] IDENTIFIER [${identifier}]")
  endforeach()
  set(library "kestrela_${library}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/LogCategories.h.in" "${generated}/${ARG_HEADER}" @ONLY)
  # Written only when it changes, so that configuring again rebuilds nothing.
  file(CONFIGURE OUTPUT "${generated}/${source}" CONTENT "${definitions}" @ONLY)
  target_sources(${target} PRIVATE "${generated}/${source}")
  target_include_directories(${target} PUBLIC "${generated}")
endfunction()

# The categories file of every channel declared so far, in the application folder.
function(kestrela_write_log_categories)
  get_property(lines GLOBAL PROPERTY KESTRELA_LOG_CATEGORIES)
  list(JOIN lines "\n" text)
  file(CONFIGURE OUTPUT "${KESTRELA_APP_DIR}/share/qlogging-categories6/kestrela.categories"
       CONTENT "# Kestrela's diagnostic channels, for a desktop's log settings (KDebugSettings)\n${text}\n" @ONLY)
endfunction()
