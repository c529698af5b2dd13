# The programs' version and release date, from one source: the project version, and the date of
# the changelog's latest entry. platform/program_version.h carries both into the code.
file(STRINGS packaging/changelog QS_RELEASE_LINE REGEX "^ -- .*>  " LIMIT_COUNT 1)
string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])" QS_RELEASE_DAY
  "${QS_RELEASE_LINE}")
set(QS_RELEASE_MDAY ${CMAKE_MATCH_1})
set(QS_RELEASE_YEAR ${CMAKE_MATCH_3})
set(QS_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(QS_MONTH_NAMES January February March April May June July August September October November
  December)
list(FIND QS_MONTHS "${CMAKE_MATCH_2}" QS_RELEASE_MONTH_INDEX)
list(GET QS_MONTH_NAMES ${QS_RELEASE_MONTH_INDEX} QS_RELEASE_MONTH_NAME)
math(EXPR QS_RELEASE_MONTH "${QS_RELEASE_MONTH_INDEX} + 1")
math(EXPR QS_RELEASE_DAY_NUMBER "${QS_RELEASE_MDAY}")
# "December 15, 2026", as the window and the report write it.
set(QS_RELEASE_DATE_TEXT "${QS_RELEASE_MONTH_NAME} ${QS_RELEASE_DAY_NUMBER}, ${QS_RELEASE_YEAR}")
string(REGEX REPLACE "^([0-9])$" "0\\1" QS_RELEASE_MONTH "${QS_RELEASE_MONTH}")
string(REGEX REPLACE "^([0-9])$" "0\\1" QS_RELEASE_MDAY "${QS_RELEASE_MDAY}")
set(QS_RELEASE_DATE "${QS_RELEASE_YEAR}-${QS_RELEASE_MONTH}-${QS_RELEASE_MDAY}")
configure_file(cmake/program_version.h.in
  ${CMAKE_BINARY_DIR}/generated/platform/program_version.h @ONLY)
