# The settings dialog ("Screen Saver Properties") under /c, sourced by wine-tests: it uses the
# run's display, prefix, fixtures and helpers. The dialog is read and driven from outside by
# dialog_probe.exe (beside the other probes), clicked and keyed with xdotool, and the registry is
# read back with wine's reg.

dialog_probe=${probe:+$(dirname "$probe")/dialog_probe.exe}
settings_caption="Screen Saver Properties"
prefs_key='HKLM\SOFTWARE\Brenvik\Compiled ScreenSaver\prefs'
settings_saver_key='HKLM\SOFTWARE\Brenvik\Compiled ScreenSaver\Settings Test'
language_key='HKCU\SOFTWARE\Showsaver Tests\Settings Test'

# Starts a saver's settings dialog in the background with /c, or with no option at all when
# settings_option is set empty; its pid lands in settings_pid.
start_settings() {
  local scr=$1
  shift
  (cd "$work" && exec env "$@" "$wine" "$scr" ${settings_option-/c}) >"$work/settings.log" 2>&1 &
  settings_pid=$!
}

# Reads the dialog with that caption into $work/dialog.txt; false when it did not appear.
read_dialog() {
  "$wine" "$dialog_probe" "$1" 15 2>/dev/null | tr -d '\r' >"$work/dialog.txt"
  grep -q '^dialog client' "$work/dialog.txt"
}

# A field of the dialog line: client_w client_h base_x base_y screen_x screen_y.
dialog_field() {
  awk -v f="$1" '$1 == "dialog" {
    split("client_w 3 client_h 4 base_x 6 base_y 7 screen_x 9 screen_y 10", k, " ")
    for (i = 1; i < 12; i += 2) if (k[i] == f) print $(k[i + 1]) }' "$work/dialog.txt"
}

# A control's line reduced to "visible enabled checked x y w h screen_x screen_y".
control_of() {
  awk -v id="$1" '$1 == "control" && $2 == id {
    print $5, $7, $9, $11, $12, $13, $14, $16, $17 }' "$work/dialog.txt"
}

# A control's text (everything after "text ").
control_text() {
  awk -v id="$1" '$1 == "control" && $2 == id { sub(/^.* text /, ""); print }' "$work/dialog.txt"
}

# Dialog units to pixels the way the dialog manager converts them (rounded).
dlu_x() { echo $((($1 * base_x + 2) / 4)); }
dlu_y() { echo $((($1 * base_y + 4) / 8)); }
# A top edge in pixels after the dialog moved it up by $2 dialog units: v × (top × 8 / v − s) / 8.
compacted() { echo $((base_y * ($1 * 8 / base_y - $2) / 8)); }

# The colour of a screenshot's pixel as "R,G,B".
shot_pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}

# Closes the dialog with a key and waits for the program to end cleanly.
close_settings() {
  local window
  window=$(find_window "^$1\$" 5)
  if [ -n "$window" ]; then
    xdotool windowfocus --sync "$window" key "$2" 2>/dev/null || xdotool key "$2"
  fi
  wait_exit "$settings_pid" 10 && [ "$saver_rc" -eq 0 ]
}

reg_value() {
  "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { print $3 }'
}

if [ -z "$dialog_probe" ] || [ ! -f "$dialog_probe" ]; then
  fail "the settings dialog's checks need dialog_probe.exe beside the other probes"
else
  "$pack" build "$fixtures/settings.toml" -o "$work/Settings.scr" --player "$player" ||
    fail "showsaver-pack builds the settings show onto the player"

  # --- a show with notice, link, comment and feeds: the resource's layout unchanged ----------
  "$wine" reg delete "$prefs_key" /f >/dev/null 2>&1
  "$wine" reg delete "$settings_saver_key" /f >/dev/null 2>&1
  # Stored multi-monitor support on: with one monitor OK must leave it as it is.
  "$wine" reg add "$prefs_key" /v bMultiMonitorEnabled /d 1 /f >/dev/null 2>&1
  start_settings "$work/Settings.scr"
  if read_dialog "$settings_caption"; then
    full_h=$(dialog_field client_h)
    base_x=$(dialog_field base_x)
    base_y=$(dialog_field base_y)
    origin_x=$(dialog_field screen_x)
    origin_y=$(dialog_field screen_y)
    misplaced=""
    # id x y width height, in dialog units, as the resource has them.
    while read -r id x y w h; do
      place=$(control_of "$id" | cut -d' ' -f4-7)
      expected="$(dlu_x "$x") $(dlu_y "$y") $(dlu_x "$w") $(dlu_y "$h")"
      if [ "$id" = 1003 ] || [ "$id" = 1018 ]; then
        # The system's etched line adds its own edge to the width: its place and height count.
        place=$(cut -d' ' -f1,2,4 <<<"$place")
        expected=$(cut -d' ' -f1,2,4 <<<"$expected")
      fi
      [ "$place" = "$expected" ] || misplaced="$misplaced $id:[$place]!=[$expected]"
    done <<'EOF'
1003 0 55 264 1
1004 10 60 245 15
1005 10 75 243 8
1006 10 88 35 8
1007 51 88 201 8
1008 10 102 70 10
1009 87 102 124 10
5592 214 100 40 13
1010 9 118 245 80
1018 0 217 263 1
1 180 227 35 14
2 219 227 37 14
EOF
    if [ -z "$misplaced" ] && [ "$(dialog_field client_w)" = "$(dlu_x 264)" ] &&
      [ "$full_h" = "$(dlu_y 251)" ]; then
      ok "settings: every control and the dialog stand where the resource puts them"
    else
      fail "settings: misplaced:$misplaced (client $(dialog_field client_w) x $full_h)"
    fi
    shown=$(for id in 1004 1005 1006 1007 1008 1009 5592 1010 1 2; do
      control_of $id | cut -d' ' -f1
    done | tr -d '\n')
    if [ "$shown" = "1111111111" ] &&
      [ "$(control_text 1004)|$(control_text 1005)|$(control_text 1007)" = \
        "Settings Test|Made for the settings dialog|http://127.0.0.1:9/" ]; then
      ok "settings: title, notice, link, comment and the RSS button are shown"
    else
      fail "settings: shown flags $shown, texts $(control_text 1004)|$(control_text 1005)"
    fi
    if [ "$(control_of 1009 | cut -d' ' -f2-3)" = "0 0" ]; then
      ok "settings: one monitor disables the multi-monitor check box"
    else
      fail "settings: the multi-monitor check box is $(control_of 1009 | cut -d' ' -f1-3)"
    fi

    sleep 0.5
    import -window root "$work/settings-1.png"
    # The 120 x 40 header picture, red left half and blue right half, centred in the header
    # area (the client's top down to the bottom of line 1003); themed, the rest is 202,206,222.
    header_h=$(($(dlu_y 55) + $(dlu_y 1)))
    pic_x=$((origin_x + ($(dlu_x 264) - 120) / 2))
    pic_y=$((origin_y + (header_h - 40) / 2))
    seen="$(shot_pixel "$work/settings-1.png" $((pic_x + 1)) $((pic_y + 1)))"
    seen="$seen $(shot_pixel "$work/settings-1.png" $((pic_x + 118)) $((pic_y + 38)))"
    seen="$seen $(shot_pixel "$work/settings-1.png" $((pic_x - 2)) $((pic_y + 20)))"
    # Themed, the check boxes stand on their own brush, 249,250,253, right of their text.
    read -r _ _ _ _ _ mute_w mute_h mute_x mute_y <<<"$(control_of 1008)"
    seen="$seen $(shot_pixel "$work/settings-1.png" $((mute_x + mute_w - 2)) $((mute_y + 1)))"
    if [ "$seen" = "200,40,40 40,40,200 202,206,222 249,250,253" ]; then
      ok "settings: themed, the header picture is centred and the check boxes have their brush"
    else
      fail "settings: header pixels $seen"
    fi
    # The link label: its text and underline in 64,128,255.
    read -r _ _ _ _ _ link_w link_h link_x link_y <<<"$(control_of 1007)"
    link_pixels=$(convert "$work/settings-1.png" -crop "${link_w}x${link_h}+${link_x}+${link_y}" \
      +repage txt:- | grep -c '#4080FF')
    if [ "$link_pixels" -ge 20 ]; then
      ok "settings: the web link is drawn in 64,128,255 ($link_pixels pixels)"
    else
      fail "settings: the web link shows $link_pixels pixels of 64,128,255"
    fi
    # The comment stays 5 s at the top, then scrolls one pixel per 100 ms.
    read -r _ _ _ _ _ box_w box_h box_x box_y <<<"$(control_of 1010)"
    sleep 6
    import -window root "$work/settings-2.png"
    box="${box_w}x${box_h}+${box_x}+${box_y}"
    convert "$work/settings-1.png" -crop "$box" +repage "$work/comment-1.png"
    convert "$work/settings-2.png" -crop "$box" +repage "$work/comment-2.png"
    differing=$(compare -metric AE "$work/comment-1.png" "$work/comment-2.png" null: 2>&1 || true)
    if [ "${differing:-0}" -gt 0 ] 2>/dev/null; then
      ok "settings: the long comment has scrolled after 6 s ($differing pixels changed)"
    else
      fail "settings: the comment box did not change after 6 s ($differing)"
    fi

    # Mute on by a click, then OK: every preference is written, multi-monitor left alone.
    xdotool mousemove $((mute_x + 6)) $((mute_y + mute_h / 2)) click 1
    sleep 0.3
    read_dialog "$settings_caption" >/dev/null
    muted=$(control_of 1008 | cut -d' ' -f3)
    if close_settings "$settings_caption" Return; then
      written=""
      for name in bMuteSound bUseProxy bUseProxyAuthentication ProxyPort ProxyAddress \
        ProxyAuthenticationLogin ProxyAuthenticationPassword; do
        "$wine" reg query "$prefs_key" /v "$name" >/dev/null 2>&1 || written="$written -$name"
      done
      for name in RssAddresses UseRss; do
        "$wine" reg query "$settings_saver_key" /v "$name" >/dev/null 2>&1 ||
          written="$written -$name"
      done
      if [ "$muted" = "1" ] && [ -z "$written" ] && [ "$(reg_value "$prefs_key" bMuteSound)" = "1" ] &&
        [ "$(reg_value "$prefs_key" bMultiMonitorEnabled)" = "1" ]; then
        ok "settings: OK writes every preference, mute on, multi-monitor untouched"
      else
        fail "settings: after OK: checked $muted, missing$written, mute" \
          "$(reg_value "$prefs_key" bMuteSound), multi $(reg_value "$prefs_key" bMultiMonitorEnabled)"
      fi
    else
      fail "settings: OK did not end the program cleanly (exit code $saver_rc)"
    fi
  else
    fail "settings: /c showed no \"$settings_caption\" dialog ($(head -n 1 "$work/dialog.txt"))"
    wait_exit "$settings_pid" 1
  fi

  # --- a plain start is settings mode too; Cancel writes nothing ---------------------------
  "$wine" reg delete "$prefs_key" /f >/dev/null 2>&1
  "$wine" reg delete "$settings_saver_key" /f >/dev/null 2>&1
  settings_option="" start_settings "$work/Settings.scr"
  if read_dialog "$settings_caption"; then
    read -r _ _ _ _ _ mute_w mute_h mute_x mute_y <<<"$(control_of 1008)"
    xdotool mousemove $((mute_x + 6)) $((mute_y + mute_h / 2)) click 1
    if close_settings "$settings_caption" Escape &&
      ! "$wine" reg query "$prefs_key" >/dev/null 2>&1 &&
      ! "$wine" reg query "$settings_saver_key" >/dev/null 2>&1; then
      ok "settings: a start without options shows the dialog; Cancel writes nothing"
    else
      fail "settings: Cancel wrote to the registry or did not end cleanly (exit code $saver_rc)"
    fi
  else
    fail "settings: a start without options showed no dialog"
    wait_exit "$settings_pid" 1
  fi

  # --- a show without notice, link and comment, unthemed: the dialog compacts -----------------
  theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
  "$wine" reg add "$theme_key" /v ThemeActive /d 0 /f >/dev/null 2>&1
  start_settings "$work/Gradient.scr"
  if read_dialog "$settings_caption" && [ -n "${full_h:-}" ]; then
    hidden=$(for id in 1005 1006 1007 1010 5592; do control_of $id | cut -d' ' -f1; done |
      tr -d '\n')
    # The check boxes move up by 14 dialog units (6 for the notice, 8 for the link), the
    # button bar and the dialog's height by 78 (and 64 for the comment).
    moved="$(control_of 1008 | cut -d' ' -f5) $(control_of 1009 | cut -d' ' -f5)"
    moved="$moved $(control_of 1018 | cut -d' ' -f5) $(control_of 1 | cut -d' ' -f5)"
    moved="$moved $(dialog_field client_h)"
    expected="$(compacted "$(dlu_y 102)" 14) $(compacted "$(dlu_y 102)" 14)"
    expected="$expected $(compacted "$(dlu_y 217)" 78) $(compacted "$(dlu_y 227)" 78)"
    expected="$expected $(compacted "$full_h" 78)"
    if [ "$hidden" = "00000" ] && [ "$moved" = "$expected" ]; then
      ok "settings: without notice, link and comment the dialog is 78 units shorter"
    else
      fail "settings: compacted shown $hidden, tops and height [$moved] not [$expected]"
    fi
    # Unthemed: no picture, so the header area is white and the body the button face.
    sleep 0.5
    import -window root "$work/settings-bare.png"
    origin_x=$(dialog_field screen_x)
    origin_y=$(dialog_field screen_y)
    header=$(shot_pixel "$work/settings-bare.png" $((origin_x + 5)) $((origin_y + 5)))
    body=$(shot_pixel "$work/settings-bare.png" $((origin_x + 3)) \
      $((origin_y + $(dialog_field client_h) - 3)))
    if [ "$header" = "255,255,255" ] && [ "$body" != "255,255,255" ] &&
      [ "$(control_of 1003 | cut -d' ' -f1)" = "1" ]; then
      ok "settings: unthemed the header is white over the system's colours"
    else
      fail "settings: unthemed header $header, body $body"
    fi
    close_settings "$settings_caption" Escape ||
      fail "settings: Escape did not end the compacted dialog cleanly"
  else
    fail "settings: the compacted dialog did not appear"
    wait_exit "$settings_pid" 1
  fi
  "$wine" reg add "$theme_key" /v ThemeActive /d 1 /f >/dev/null 2>&1

  # --- the show's language: German, and Russian from its own code page --------------------
  while IFS='|' read -r language caption label cancel; do
    "$wine" reg add "$language_key" /v AppLanguage /d "$language" /f >/dev/null 2>&1
    start_settings "$work/Settings.scr"
    if read_dialog "$caption" &&
      [ "$(control_text 1006)|$(control_text 2)" = "$label|$cancel" ]; then
      ok "settings: AppLanguage $language gives the caption \"$caption\""
    else
      fail "settings: AppLanguage $language: $(head -n 1 "$work/dialog.txt")" \
        "$(control_text 1006)|$(control_text 2)"
      # What was on the screen instead, for the next look.
      echo "# windows shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null |
        tr '\n' '|')"
      echo "# settings log: $(tr -d '\r' <"$work/settings.log" | head -n 5 | tr '\n' '|')"
    fi
    close_settings "$caption" Escape || fail "settings: language $language did not end cleanly"
  done <<'EOF'
3|Bildschirmschoner Einstellungen|Homepage|Abbruch
8|Свойства экранной заставки|Web-сайт:|Отмена
EOF
  "$wine" reg delete "$language_key" /f >/dev/null 2>&1
fi

# --- a corrupt package under /c: the message, then a clean exit -----------------------------
start_settings "$work/Corrupt.scr" WINEDEBUG=trace+msgbox
box=$(find_window '^Corrupt$')
if [ -n "$box" ]; then
  xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool key Return
  if wait_exit "$settings_pid" 10 && [ "$saver_rc" -eq 0 ] &&
    grep -q "Unable to load Screen Saver extended data. Aborting." "$work/settings.log"; then
    ok "settings: a corrupt package shows its message and /c exits cleanly"
  else
    fail "settings: a corrupt package under /c: exit code $saver_rc or no message"
  fi
else
  fail "settings: a corrupt package under /c shows no message box"
  wait_exit "$settings_pid" 5
fi
