# Sourced: table_window_steps WINDOW OUT_DIR drives a table window that shows
# examples/boxes.csv (headed in English, rows 9 to 15 with errors) on the X
# server in DISPLAY, as a user would with keys and the mouse, and keeps what
# it sees in OUT_DIR:
#   table.png           the menu bar, the rows, their errors (in Russian), the
#                       status bar naming row 9's error
#   table-scrolled.png  End: the last column in sight, the name column in place
#   menu-file.png       the "Файл" menu open (the whole screen)
#   new-table.png       Ctrl+N: a new table headed in Russian
# It checks what a picture can tell: the table is drawn, the name column's
# pixels stay put while the rest scrolls, the menu opens, and the new table's
# window appears under its title. The caller gives pass and fail (each takes
# one line of text); the Linux build's check and the Windows build's under
# wine share these steps.
#
# Keys go through XTEST to the focused window (there is no window manager,
# so the steps focus it); wine takes no synthetic events.

# Pixels that differ between two pictures in a region (WxH+X+Y).
_pixels_changed() { compare -metric AE "$1[$3]" "$2[$3]" null: 2>&1 | cut -d' ' -f1; }

table_window_steps() {
  local window=$1 out=$2
  mkdir -p "$out"
  # Each wait for the X server is bounded: wine may not answer as Qt does.
  timeout 10 xdotool windowmove --sync "$window" 0 0 2>/dev/null
  xdotool windowraise "$window"
  timeout 10 xdotool mousemove --sync --window "$window" 300 300 click 1
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 1
  # Row 9, "Точка вместо запятой", its length: the status bar names its error,
  # and the current cell lies outside the name column.
  xdotool key ctrl+Home
  for _ in 1 2 3 4 5 6 7 8; do xdotool key Down; done
  xdotool key Right
  sleep 0.5
  import -window "$window" "$out/table.png"
  local colours
  colours=$(convert "$out/table.png" -format %k info: 2>/dev/null)
  if [[ ${colours:-0} -gt 50 ]]; then
    pass "the table window is drawn ($colours colours)"
  else
    fail "the table window is not drawn ($colours colours)"
  fi

  # End goes to the row's last column: all but the name column scrolls.
  xdotool key End
  sleep 0.5
  import -window "$window" "$out/table-scrolled.png"
  local width height kept moved
  read -r width height < <(identify -format '%w %h\n' "$out/table.png")
  kept=$(_pixels_changed "$out/table.png" "$out/table-scrolled.png" "60x$((height - 160))+40+80")
  moved=$(_pixels_changed "$out/table.png" "$out/table-scrolled.png" \
    "$((width - 400))x$((height - 160))+300+80")
  if [[ $kept == 0 ]]; then
    pass "the name column stays in place when the table scrolls right"
  else
    fail "the name column moved when the table scrolled right ($kept pixels)"
  fi
  if [[ ${moved:-0} -gt 1000 ]]; then
    pass "End scrolls to the last column ($moved pixels changed)"
  else
    fail "End scrolled nothing ($moved pixels changed)"
  fi

  # "Файл", the menu bar's first title.
  import -window root "$out/before-menu.png"
  timeout 10 xdotool mousemove --sync --window "$window" 20 10 click 1
  sleep 1
  import -window root "$out/menu-file.png"
  local opened
  opened=$(_pixels_changed "$out/before-menu.png" "$out/menu-file.png" "300x300+0+20")
  rm -f "$out/before-menu.png"
  if [[ ${opened:-0} -gt 1000 ]]; then
    pass "\"Файл\" opens its menu ($opened pixels changed)"
  else
    fail "\"Файл\" opened no menu ($opened pixels changed)"
  fi
  xdotool key Escape
  sleep 0.5

  # Ctrl+N: a new table in a window of its own.
  timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key ctrl+n
  local new
  new=$(timeout 30 xdotool search --sync --onlyvisible --name '^Таблица ящиков — новая таблица' \
    2>/dev/null | head -n1)
  if [[ -n $new ]]; then
    pass "Ctrl+N opens \"$(xdotool getwindowname "$new")\""
    timeout 10 xdotool windowmove --sync "$new" 0 0 2>/dev/null
    xdotool windowraise "$new"
    sleep 1
    import -window "$new" "$out/new-table.png"
  else
    fail "Ctrl+N opened no new table within 30 s"
  fi
}
