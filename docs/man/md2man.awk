# Turns one manual source (a small subset of Markdown, docs/man/*.md) into a man page:
#   awk -v version=2.2 -f md2man.awk telvira-cli.1.md > telvira-cli.1
#
# The subset:
#   # NAME(SECTION) -- one-line summary     first line: the page's title and NAME section
#   ## HEADING                              a section (.SH)
#   ### heading                             a subsection (.SS); under COMMANDS, one per command
#   - TAG                                   a tagged paragraph (.TP): an option, an exit status;
#     indented lines                        its text
#   ```                                     a literal block, up to the next ```
#   a blank line                            ends a paragraph
# Inline: `code` and **bold** are bold, *word* is italic. @VERSION@ becomes the version.

function escape(text) {
  gsub(/\\/, "\\e", text)
  gsub(/-/, "\\-", text)
  return text
}

# Inline markup, applied after escaping.
function inline(text, out, m) {
  text = escape(text)
  while (match(text, /`[^`]+`/)) {
    m = substr(text, RSTART + 1, RLENGTH - 2)
    text = substr(text, 1, RSTART - 1) "\\fB" m "\\fR" substr(text, RSTART + RLENGTH)
  }
  while (match(text, /\*\*[^*]+\*\*/)) {
    m = substr(text, RSTART + 2, RLENGTH - 4)
    text = substr(text, 1, RSTART - 1) "\\fB" m "\\fR" substr(text, RSTART + RLENGTH)
  }
  while (match(text, /\*[^* ][^*]*\*/)) {
    m = substr(text, RSTART + 1, RLENGTH - 2)
    text = substr(text, 1, RSTART - 1) "\\fI" m "\\fR" substr(text, RSTART + RLENGTH)
  }
  gsub(/@VERSION@/, version, text)
  # A line that starts with a dot or a quote would be read as a request.
  if (text ~ /^[.']/) text = "\\&" text
  return text
}

BEGIN { paragraph = 0; literal = 0 }

NR == 1 {
  if (!match($0, /^# [^(]+\([0-9]\) -- /)) {
    print FILENAME ": the first line must be \"# name(section) -- summary\"" > "/dev/stderr"
    exit 1
  }
  title = $0
  sub(/^# /, "", title)
  name = title
  sub(/\(.*/, "", name)
  section = title
  sub(/^[^(]*\(/, "", section)
  sub(/\).*/, "", section)
  summary = substr(title, index(title, " -- ") + 4)
  printf ".TH %s %s \"\" \"Telvira %s\" \"Telvira Manual\"\n", toupper(escape(name)), section, version
  print ".SH NAME"
  print escape(name) " \\- " inline(summary)
  next
}

/^```/ {
  if (literal) { print ".fi"; print ".RE"; literal = 0 }
  else { print ".PP"; print ".RS"; print ".nf"; literal = 1 }
  paragraph = 0
  next
}

literal {
  line = escape($0)
  if (line ~ /^[.']/) line = "\\&" line
  print line
  next
}

/^## / { sub(/^## /, ""); print ".SH " toupper(inline($0)); paragraph = 0; item = 0; next }
/^### / { sub(/^### /, ""); print ".SS " inline($0); paragraph = 0; item = 0; next }
/^- / { sub(/^- /, ""); print ".TP"; print inline($0); paragraph = 1; item = 1; next }
/^[ \t]*$/ { paragraph = 0; item = 0; next }
/^  / && item { sub(/^ +/, ""); print inline($0); next }
{
  if (!paragraph) print ".PP"
  paragraph = 1
  print inline($0)
}

END { if (literal) { print ".fi"; print ".RE" } }
