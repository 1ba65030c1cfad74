#!/bin/sh
# Prints a program's --help or --version for help2man, which writes the
# manual page from it: the page says what --help says, and only the layout
# is adapted to what help2man recognises.
#
#   - The usage lines after the first, aligned under it, get the "  or:  "
#     that help2man looks for to put them into the SYNOPSIS; a pointer
#     "(see PROGRAM COMMAND --help)" is dropped from them, because
#   - the help of every COMMAND so pointed to follows as a section of its
#     own, "COMMAND COMMAND", with its usage line as the section's first line
#     and its headings as subsections.
#   - "Exit status:" starts a section of its own, EXIT STATUS.
#
# Usage: helpformanual.sh PROGRAM --help | --version
set -eu

program=$1
shift
if [ "${1-}" != --help ]; then
  exec "$program" "$@"
fi
name=${program##*/}

adapt() {
  sed -e "/^Usage: /,/^\$/{
            s/^       \\($name \\)/  or:  \\1/
            s/ *(see $name [a-z-]* --help)\$//
          }" \
      -e 's/^Exit status:$/*Exit status*/'
}

help=$("$program" --help)
printf '%s\n' "$help" | adapt
for command in $(printf '%s\n' "$help" | sed -n "s/.*(see $name \\([a-z-]*\\) --help)\$/\\1/p"); do
  printf '\n*%s command*\n' "$command"
  # Its headings become subsections: as they are, help2man would take
  # "Options:" for the start of the program's own OPTIONS.
  "$program" "$command" --help |
    sed -e 's/^Usage: /  /' -e "s/^\\([A-Z][a-z ]*\\):\$/\\1 of $name $command:/"
done
