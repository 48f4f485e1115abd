# Writes the manual page of tarvex-calc from the README's "## Command-line
# front" section, so the page and the README say the same in the same words.
#
#   awk -v version=1.0 -v date=2026-12-17 -f readme_to_man.awk README.md
#
# It knows the Markdown that section uses: paragraphs, a paragraph opened by
# a bold "**Title.**" (which starts a manual section of that name), "- "
# lists (tagged where an item opens with `names`: ), pipe tables, fenced code blocks and `code`/**bold** spans. The first
# code block is the synopsis; the paragraphs before the first title are the
# description. A section listed in `skipped` is left out of the page.

BEGIN {
    skipped["BENCHMARKS"] = 1
    inside = 0          # within the command-line section
    started = 0         # past the section heading's first line
    code = 0            # within a fenced code block
    synopsisDone = 0
    skipping = 0
    table = 0           # rows of a pipe table gathered so far
    list = 0            # within a "- " list
    paragraph = 0       # a paragraph (or list item) is open
    bold = 0; mono = 0  # inline spans may run over line ends
    holding = 1         # description paragraphs wait for the synopsis
    held = ""
    printf "'\\\" t\n"
    printf ".TH TARVEX\\-CALC 1 \"%s\" \"tarvex %s\" \"User Commands\"\n", date, version
    # No hyphenation: option names and messages are quoted verbatim.
    print ".nh"
    print ".SH NAME"
    print "tarvex\\-calc \\- calculate the board requirements of GOST 9142\\-2014 for a table of boxes (CSV or .xlsx)"
}

/^## / {
    if (inside) { inside = 0; exit }
    if ($0 == "## Command-line front") { inside = 1; found = 1; next }
}
!inside { next }

# Fenced code blocks: verbatim, indented.
/^```/ {
    endTable()
    if (!code) {
        code = 1
        firstCode = !synopsisDone
        if (firstCode) { print ".SH SYNOPSIS"; print ".nf"; synopsisDone = 1 }
        else if (!skipping) { emit(".PP"); emit(".RS 4"); emit(".nf") }
    } else {
        code = 0
        if (firstCode) {
            print ".fi"
            print ".SH DESCRIPTION"
            printf "%s", held
            holding = 0
            firstCode = 0
        } else if (!skipping) { emit(".fi"); emit(".RE") }
    }
    paragraph = 0
    next
}
code {
    if (firstCode) print literal($0)
    else if (!skipping) emit(literal($0))
    next
}

# A blank line ends paragraphs, list items and tables.
/^[ \t]*$/ { endTable(); paragraph = 0; list = 0; bold = 0; mono = 0; next }

# A paragraph that opens with "**Title.**" starts a section.
!paragraph && /^\*\*[^*]+\.\*\*/ {
    endTable()
    title = $0
    sub(/^\*\*/, "", title)
    sub(/\.\*\*.*$/, "", title)
    rest = $0
    sub(/^\*\*[^*]+\.\*\*[ ]*/, "", rest)
    skipping = (toupper(title) in skipped)
    if (!skipping) {
        flushHeld()
        print ".SH " toupper(title)
        print ".PP"
        if (rest != "") print text(rest)
    }
    paragraph = 1
    next
}
skipping { next }

# Pipe tables: header, rule, rows; gathered here, written by endTable().
/^\|/ {
    row = $0
    sub(/^\|[ ]*/, "", row)
    sub(/[ ]*\|[ ]*$/, "", row)
    if (table == 1 && row ~ /^[-:| ]+$/) next
    n = split(row, cells, /[ ]*\|[ ]*/)
    table++
    if (table == 1) columns = n
    for (i = 1; i <= columns; i++) tcell[table, i] = i <= n ? cells[i] : ""
    next
}

# List items, and the indented lines that continue them. An item that names
# options or variables ("- `--strict`: exit ...", "- `-h`, `--help`: ...")
# becomes a tagged paragraph, the names above their description.
/^- / {
    endTable()
    item = $0
    sub(/^- /, "", item)
    if (match(item, /^`[^`]+`(, `[^`]+`)*: /)) {
        emit(".TP")
        emit(text(substr(item, 1, RLENGTH - 2)))
        emit(text(substr(item, RLENGTH + 1)))
    } else {
        emit(".IP \\(bu 2")
        emit(text(item))
    }
    list = 1; paragraph = 1
    next
}
list && /^  / {
    item = $0
    sub(/^ +/, "", item)
    emit(text(item))
    next
}

{
    endTable()
    if (!paragraph) {
        emit(".PP")
        paragraph = 1
    }
    emit(text($0))
}

END {
    if (!found) {
        print "readme_to_man.awk: no \"## Command-line front\" section in the README" > "/dev/stderr"
        exit 1
    }
    endTable()
    flushHeld()
    print ".SH SEE ALSO"
    print "\\fBtarvex\\fR(1)"
}

function emit(line) {
    if (holding) held = held line "\n"
    else print line
}

# Without a code block the page has no synopsis of its own.
function flushHeld() {
    if (!holding) return
    print ".SH DESCRIPTION"
    printf "%s", held
    holding = 0
    synopsisDone = 1
}

# Writes the gathered table with tbl: every cell a text block, the columns as
# wide as their text wants; until the table fits an 80-column terminal the
# column with the least text for its width gives up a character (never going
# below its longest word).
function endTable(    r, i, w, words, k, total, pick, avail, line, fmt) {
    if (!table) return
    for (i = 1; i <= columns; i++) { want[i] = 1; least[i] = 1; amount[i] = 1 }
    for (r = 1; r <= table; r++) {
        for (i = 1; i <= columns; i++) {
            w = visible(tcell[r, i])
            if (w > want[i]) want[i] = w
            amount[i] += w
            k = split(tcell[r, i], words, / /)
            for (; k > 0; k--) if (visible(words[k]) > least[i]) least[i] = visible(words[k])
        }
    }
    avail = 72 - 3 * columns
    for (;;) {
        total = 0; pick = 0
        for (i = 1; i <= columns; i++) {
            total += want[i]
            if (want[i] > least[i] && (!pick || want[i] / amount[i] > want[pick] / amount[pick]))
                pick = i
        }
        if (total <= avail || !pick) break
        want[pick]--
    }
    emit(".PP")
    # Narrow cells are set ragged-right: justifying them leaves gaps.
    emit(".na")
    emit(".TS")
    emit("allbox;")
    fmt = ""
    for (i = 1; i <= columns; i++) fmt = fmt (i > 1 ? " " : "") "lbw(" want[i] "n)"
    emit(fmt)
    fmt = ""
    for (i = 1; i <= columns; i++) fmt = fmt (i > 1 ? " " : "") "lw(" want[i] "n)"
    emit(fmt ".")
    for (r = 1; r <= table; r++) {
        line = ""
        for (i = 1; i <= columns; i++) {
            bold = 0; mono = 0
            line = line (i > 1 ? "\t" : "") "T{\n" text(tcell[r, i]) "\nT}"
        }
        emit(line)
    }
    emit(".TE")
    emit(".ad")
    emit(".sp")
    table = 0
}

# Characters shown on the page: no markup, UTF-8 continuation bytes not counted.
function visible(s) {
    gsub(/[`*]/, "", s)
    gsub(/[\200-\277]/, "", s)
    return length(s)
}

# Escapes for roff: backslashes, and a leading dot or quote that would be
# read as a request.
function escape(s) {
    gsub(/\\/, "\\e", s)
    return s
}

function guardStart(s) {
    if (s ~ /^[.']/) s = "\\&" s
    return s
}

# A line of a code block: hyphens as minus signs, so that options copied
# from the page work.
function literal(s) {
    s = escape(s)
    gsub(/-/, "\\-", s)
    return guardStart(s)
}

# Running text with `code` and **bold** spans (both shown in bold, as a
# manual page shows what is typed).
function text(s,    out, i, c, rest) {
    s = escape(s)
    out = ""
    i = 1
    while (i <= length(s)) {
        c = substr(s, i, 1)
        if (!mono && substr(s, i, 2) == "**") {
            bold = !bold
            out = out (bold ? "\\fB" : "\\fR")
            i += 2
            continue
        }
        if (c == "`") {
            mono = !mono
            out = out (mono ? "\\fB" : "\\fR")
            i++
            continue
        }
        if (c == "-" && mono) c = "\\-"
        out = out c
        i++
    }
    return guardStart(out)
}
