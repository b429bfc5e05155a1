# The "RSS Settings" dialog, opened with the "RSS..." button of the settings dialog: where its
# controls stand, the enabling rules, the port check, and what reaches the registry once the
# settings dialog's OK has written the preferences. Sourced by wine-tests, whose display, prefix,
# fixtures and helpers it uses.

rss_dialog_tests() {
  local dialog_probe=${probe:+$(dirname "$probe")/dialog_probe.exe}
  local prefs_probe=${probe:+$(dirname "$probe")/preferences_probe.exe}
  if [ -z "$dialog_probe" ] || [ ! -f "$dialog_probe" ] || [ ! -f "$prefs_probe" ]; then
    todo "the RSS dialog needs dialog_probe.exe and preferences_probe.exe beside the Internet probe"
    return
  fi
  local settings_caption='Screen Saver Properties' rss_caption='RSS Settings'
  local prefs='HKLM\SOFTWARE\Brenvik\Compiled ScreenSaver\prefs'
  local feeds_key='HKLM\SOFTWARE\Brenvik\Compiled ScreenSaver\Feeds Test'
  local show_list='http://news.example/a.rss;http://news.example/b.rss'
  local settings_pid="" seen="" described=""

  "$pack" build "$fixtures/feeds.toml" -o "$work/Feeds.scr" --player "$player" &&
    "$pack" build "$fixtures/fixed-feeds.toml" -o "$work/FixedFeeds.scr" --player "$player" ||
    fail "showsaver-pack builds the shows with feeds"

  # The probe's picture of a window: "dialog ..." first, then one "control ..." line each.
  rss_describe() {
    (cd "$work" && "$wine" "$dialog_probe" "$1" "${2:-10}" 2>/dev/null | tr -d '\r')
  }
  # A rss_field of one control in the last description: rss_field ID visible|enabled|checked|text.
  rss_field() {
    printf '%s\n' "$described" | awk -v id="$1" -v name="$2" '
      $1 == "control" && $2 == id {
        if (name == "text") {
          for (i = 1; i <= 17; i++) sub(/^[^ ]+ /, "")
          sub(/^text /, "")
          print
          exit
        }
        for (i = 3; i < NF; i++) if ($i == name) { print $(i + 1); exit }
      }'
  }
  # The enabled states of the given controls in the last description, as one line.
  rss_enabled_states() {
    local id states=""
    for id in "$@"; do states+="$(rss_field "$id" enabled) "; done
    echo "${states% }"
  }
  # Clicks the middle of a control with the pointer, as a user does.
  rss_click() {
    described=$(rss_describe "$1")
    local line x y w h
    line=$(printf '%s\n' "$described" | awk -v id="$2" '$1 == "control" && $2 == id')
    # control ID CLASS visible V enabled E checked C rect X Y W H screen SX SY text ...
    read -r x y w h < <(printf '%s\n' "$line" | awk '{ print $16, $17, $13, $14 }')
    if [ -z "$line" ] || [ -z "$h" ]; then
      fail "no control $2 to rss_click in \"$1\""
      return 1
    fi
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    sleep 0.2
  }
  # Replaces an edit's text by typing: click, go to the end, erase, type.
  rss_retype() {
    rss_click "$rss_caption" "$1" || return 1
    xdotool key End key --repeat 40 BackSpace
    [ -n "$2" ] && xdotool type --delay 20 "$2"
    sleep 0.2
  }
  rss_reg_value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
  }
  # The settings dialog of a show, then the RSS dialog over it.
  rss_open_dialog() {
    (cd "$work" && exec "$wine" "$work/$1" /c) >"$work/rss-settings.log" 2>&1 &
    settings_pid=$!
    if ! rss_click "$settings_caption" 5592; then
      wait_exit "$settings_pid" 1
      return 1
    fi
    described=$(rss_describe "$rss_caption")
    if [ -z "$(rss_field 1 enabled)" ]; then
      fail "the RSS button of \"$1\" opened no \"$rss_caption\" dialog"
      rss_close_settings 2
      return 1
    fi
  }
  # Ends the RSS dialog with OK (1) or Cancel (2); true when it is gone.
  rss_close_dialog() {
    rss_click "$rss_caption" "$1" &&
      [ "$(cd "$work" && "$wine" "$dialog_probe" gone "$rss_caption" 5 | tr -d '\r')" = gone ]
  }
  # Ends the settings dialog with OK (1) or Cancel (2) and waits for the program to end.
  rss_close_settings() {
    rss_click "$settings_caption" "$1"
    wait_exit "$settings_pid" 10 || fail "the settings dialog did not close"
  }

  # Known stored proxy values; no feed list of the user's own.
  "$wine" reg add "$prefs" /v ProxyAddress /d proxy.example /f >/dev/null 2>&1
  "$wine" reg add "$prefs" /v ProxyPort /d 8080 /f >/dev/null 2>&1
  "$wine" reg add "$prefs" /v bUseProxy /d 0 /f >/dev/null 2>&1
  "$wine" reg add "$prefs" /v bUseProxyAuthentication /d 1 /f >/dev/null 2>&1
  "$wine" reg add "$prefs" /v ProxyAuthenticationLogin /d alice /f >/dev/null 2>&1
  "$wine" reg delete "$feeds_key" /f >/dev/null 2>&1
  (cd "$work" && "$wine" "$prefs_probe" write pw12 >/dev/null 2>&1)

  # --- the controls where the resource puts them, filled from the preferences ---------------
  if rss_open_dialog Feeds.scr; then
    # Id, class, x, y, width, height in dialog units, and the text shown.
    local table=(
      "-1 Static 7 7 226 18 This screen saver features a RSS reader. RSS is a convenient and simple method for distributing/receiving news headlines on the Web."
      "5594 Button 7 27 95 10 Enable the RSS reader"
      "5596 Static 7 41 226 8 Source URLs (one URL per line):"
      # The show's list, one address per line.
      "5595 Edit 7 53 226 50 http://news.example/a.rss\nhttp://news.example/b.rss"
      "-1 Button 7 108 226 80 Internet Connection"
      "1123 Button 15 123 160 10 User a pro&xy server to access the Internet"
      "5593 Static 26 140 28 8 Addr&ess:"
      "1126 Edit 63 138 94 13 proxy.example"
      "1119 Static 167 142 15 8 P&ort:"
      "1129 Edit 187 138 37 13 8080"
      "1201 Button 26 155 81 10  Proxy &Authentication:"
      "1140 Static 39 168 20 8 &Login:"
      "1162 Edit 63 167 62 13 alice"
      "1170 Static 133 169 34 8 Pass&word:"
      # A password edit shows one star per character.
      "1161 Edit 172 167 54 13 ****"
      "1 Button 127 196 50 14 OK"
      "2 Button 183 196 50 14 Cancel"
    )
    local bx by
    read -r bx by < <(printf '%s\n' "$described" | awk '$1 == "dialog" { print $6, $7 }')
    # Dialog units to pixels as the dialog manager does it: rounded to the nearest pixel.
    rss_px() { echo $((($1 * $2 * 2 + $3) / ($3 * 2))); }
    local expected row id class x y w h text
    expected="dialog client $(rss_px 240 "$bx" 4) $(rss_px 217 "$by" 8)"
    for row in "${table[@]}"; do
      read -r id class x y w h text <<<"$row"
      [ "$id" = 1201 ] && text=" $text"
      expected+=$'\n'"control $id $class rect $(rss_px "$x" "$bx" 4) $(rss_px "$y" "$by" 8)"
      expected+=" $(rss_px "$w" "$bx" 4) $(rss_px "$h" "$by" 8) text $text"
    done
    seen=$(printf '%s\n' "$described" | sed -E \
      -e 's/ base [0-9]+ [0-9]+ screen -?[0-9]+ -?[0-9]+$//' \
      -e 's/ visible [01] enabled [01] checked [-01]//' \
      -e 's/ screen -?[0-9]+ -?[0-9]+ text / text /')
    if [ "$seen" = "$expected" ]; then
      ok "the RSS dialog's controls stand where its resource puts them, filled from the preferences"
    else
      fail "the RSS dialog's controls differ:" \
        "$(diff <(echo "$expected") <(echo "$seen") | grep '^[<>]' | tr '\n' ' ')"
    fi

    # The proxy check boxes decide the enabling, whatever the other controls hold; the list is
    # editable for this show.
    # Each step: the control clicked (- for none), the check boxes after it, then whether each
    # control of ids is enabled.
    local ids=(5593 1119 1126 1129 1201 1140 1170 1161 1162 5596 5595 1123 5594)
    local steps=(
      # As opened: no proxy, though authentication, address and port are stored.
      "- 1123:0 1201:1 0 0 0 0 0 0 0 0 0 1 1 1 1"
      # The proxy on with authentication: everything enabled.
      "1123 1123:1 1201:1 1 1 1 1 1 1 1 1 1 1 1 1 1"
      # Authentication off: login and password with their labels disabled.
      "1201 1123:1 1201:0 1 1 1 1 1 0 0 0 0 1 1 1 1"
      # The proxy off again: all nine disabled.
      "1123 1123:0 1201:0 0 0 0 0 0 0 0 0 0 1 1 1 1"
      # And on, without authentication.
      "1123 1123:1 1201:0 1 1 1 1 1 0 0 0 0 1 1 1 1"
    )
    local step states clicked
    for step in "${steps[@]}"; do
      clicked=${step%% *}
      [ "$clicked" != - ] && rss_click "$rss_caption" "$clicked"
      described=$(rss_describe "$rss_caption" 2)
      states=$(rss_enabled_states "${ids[@]}")
      local boxes
      boxes="1123:$(rss_field 1123 checked) 1201:$(rss_field 1201 checked)"
      if [ "$boxes $states" = "${step#* }" ]; then
        ok "RSS dialog, $boxes after clicking $clicked: the proxy controls' enabling follows"
      else
        fail "RSS dialog after clicking $clicked: $boxes, enabled $states (${ids[*]})"
      fi
    done

    # A port that is no integer: the message, and the dialog stays open.
    rss_retype 1129 12a
    rss_click "$rss_caption" 1
    local box
    box=$(rss_describe Feeds 5)
    if printf '%s\n' "$box" | grep -q ' text Please enter an integer\.$'; then
      xdotool key Return
      sleep 0.3
      if rss_describe "$rss_caption" 2 | grep -q '^dialog'; then
        ok "a port \"12a\" shows \"Please enter an integer.\" and the RSS dialog stays open"
      else
        fail "after the port message the RSS dialog closed"
      fi
    else
      fail "a port \"12a\" showed no \"Please enter an integer.\" message"
    fi
    # Cancel forgets every change made here; the settings dialog's OK then writes the old values.
    rss_close_dialog 2 || fail "Cancel does not close the RSS dialog"
    rss_close_settings 1
    seen="$(rss_reg_value "$prefs" bUseProxy) $(rss_reg_value "$prefs" bUseProxyAuthentication)"
    seen+=" $(rss_reg_value "$prefs" ProxyPort) $(rss_reg_value "$feeds_key" RssAddresses)"
    if [ "$seen" = "0 1 8080 @@@" ]; then
      ok "Cancel of the RSS dialog changes nothing: the settings dialog's OK stores the old values"
    else
      fail "after Cancel of the RSS dialog the settings dialog's OK stored \"$seen\""
    fi
  fi

  # --- OK stores the proxy values; the show's list left as it is keeps the marker ------------
  if rss_open_dialog Feeds.scr; then
    rss_click "$rss_caption" 1123
    rss_retype 1129 3128
    rss_retype 1162 bob
    rss_retype 1161 n3wpass
    # The address is kept to 128 characters.
    (cd "$work" && "$wine" "$dialog_probe" set "$rss_caption" 1126 "$(printf 'h%.0s' {1..140})" \
      >/dev/null 2>&1)
    rss_close_dialog 1 || fail "OK with a port of 3128 does not close the RSS dialog"
    rss_close_settings 1
    seen="$(rss_reg_value "$prefs" bUseProxy) $(rss_reg_value "$prefs" ProxyPort)"
    seen+=" $(rss_reg_value "$prefs" ProxyAuthenticationLogin)"
    seen+=" $(rss_reg_value "$prefs" ProxyAddress | wc -c)"
    seen+=" $(rss_reg_value "$feeds_key" RssAddresses) $(rss_reg_value "$feeds_key" UseRss)"
    # wc counts the line end too: 128 characters give 129.
    if [ "$seen" = "1 3128 bob 129 @@@ 1" ]; then
      ok "OK of the RSS dialog stores the proxy, and the unchanged show list keeps the marker"
    else
      fail "OK of the RSS dialog stored \"$seen\""
    fi
    # The typed password reaches the registry only protected (a marked binary value). The test's
    # password is compared, never printed.
    local stored
    stored=$("$wine" reg query "$prefs" /v ProxyAuthenticationPassword 2>/dev/null | tr -d '\r' |
      awk '$1 == "ProxyAuthenticationPassword" { print $2, substr($3, 1, 8) }')
    if [ "$stored" = "REG_BINARY 44504131" ] &&
      [ "$(cd "$work" && "$wine" "$prefs_probe" read 2>/dev/null | tr -d '\r')" = \
        "read n3wpass" ]; then
      ok "the password typed in the RSS dialog is stored protected"
    else
      fail "the password typed in the RSS dialog: stored as \"$stored\", or read back wrong"
    fi
  fi

  # --- an edited list is stored with ";" -----------------------------------------------------
  if rss_open_dialog Feeds.scr; then
    rss_click "$rss_caption" 5595
    # Enter in the list starts a new line instead of pressing OK.
    xdotool key ctrl+End Return
    xdotool type --delay 20 "http://mine.example/c.rss"
    rss_click "$rss_caption" 5594
    described=$(rss_describe "$rss_caption" 2)
    if [ "$(rss_field 5595 text)" = \
      'http://news.example/a.rss\nhttp://news.example/b.rss\nhttp://mine.example/c.rss' ]; then
      ok "Enter in the feed list makes a new line"
    else
      fail "the feed list after Enter and typing: $(rss_field 5595 text)"
    fi
    rss_close_dialog 1 || fail "OK with an edited list does not close the RSS dialog"
    rss_close_settings 1
    seen="$(rss_reg_value "$feeds_key" RssAddresses) $(rss_reg_value "$feeds_key" UseRss)"
    if [ "$seen" = "$show_list;http://mine.example/c.rss 0" ]; then
      ok "an edited feed list is stored with \";\" and the news switch off"
    else
      fail "the edited feed list was stored as \"$seen\""
    fi
  fi
  # The user's list comes back the next time, one address per line.
  if rss_open_dialog Feeds.scr; then
    if [ "$(rss_field 5595 text) $(rss_field 5594 checked)" = \
      "http://news.example/a.rss\nhttp://news.example/b.rss\nhttp://mine.example/c.rss 0" ]; then
      ok "the RSS dialog shows the user's stored list and news switch"
    else
      fail "the RSS dialog shows the list \"$(rss_field 5595 text)\"," \
        "news $(rss_field 5594 checked)"
    fi
    rss_close_dialog 2 || fail "Cancel does not close the RSS dialog"
    rss_close_settings 2
  fi

  # --- a show that keeps its list to itself ---------------------------------------------------
  if rss_open_dialog FixedFeeds.scr; then
    if [ "$(rss_field 5596 enabled) $(rss_field 5595 enabled) $(rss_field 5595 text)" = \
      "0 0 http://news.example/a.rss\nhttp://news.example/b.rss" ]; then
      ok "a show whose feeds are not editable shows its list disabled"
    else
      fail "the fixed list: label enabled $(rss_field 5596 enabled)," \
        "list enabled $(rss_field 5595 enabled)"
    fi
    rss_close_dialog 2 || fail "Cancel does not close the RSS dialog"
    rss_close_settings 2
  fi

  # The proxy and the feed lists go again, so later checks start from a store without them.
  local value
  for value in ProxyAddress ProxyPort bUseProxy bUseProxyAuthentication \
    ProxyAuthenticationLogin ProxyAuthenticationPassword; do
    "$wine" reg delete "$prefs" /v "$value" /f >/dev/null 2>&1
  done
  "$wine" reg delete "$feeds_key" /f >/dev/null 2>&1
  "$wine" reg delete "${feeds_key%\\*}\\Fixed Feeds Test" /f >/dev/null 2>&1
}
rss_dialog_tests
