#!/bin/sh
# Makes the spreadsheet fixtures of this folder the way administrators make them: a fleet typed
# into LibreOffice Calc (imported once with every column as text, once as Calc imports by
# default) and saved as CSV with the filter strings people use, as .xlsx and as .ods.
# Run it once from anywhere; the outputs are committed, so the tests never need Calc.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
profile="file://$work/profile"

numbers="1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29"
heading="Update result,Update time,MAC address,IP address,Phone#,Digest Authentication ID,Digest Authentication Password,Subnet mask,Default gateway,Primary DNS server IP,Secondary DNS server IP,Use SIP server,SIP server IP address,SIP domain name,DTMF Relay,SIP Dest Port#,SIP Listen Port#,RTP Port#,RTP TOS,Ring Tone,Codec,Handset volume,Speaker volume,VAD,AEC,NTP server address,Time zone,Use FDB,Update firmware"
tail="255.255.255.0,192.168.1.1,NULL,0.0.0.0,ENABLE,192.168.1.5"
rest="RFC2833,5060,5060,10000,184,Tone1,G.711U,20,8,DISABLE,ENABLE,192.168.1.1,61,NO,NO"

# The fleet as typed (UTF-8, the quoting a spreadsheet needs for the comma and the quote).
cat > "$work/typed.csv" <<CSV
$numbers
$heading
-,-,00:1f:c6:3a:10:01,192.168.1.101,0312345678,007,00123456,$tail,ﾔﾏﾀﾞ,$rest
-,-,00:1f:c6:3a:10:02,192.168.1.102,0312345679,008,"ab""cd",$tail,"Yamada, Taro",$rest
-,-,00:1f:c6:3a:10:03,192.168.1.103,0312345680,009,1E5,$tail,voip.lan,$rest
-,-,00:1f:c6:3a:10:04,192.168.1.104,2026-12-25,010,pw010,$tail,voip.lan,$rest
CSV
# A CP932 fleet whose one katakana digest ID (ﾂｱﾐ｡, C2 B1 D0 A1) is also valid UTF-8 (±С).
cat > "$work/katakana.csv" <<CSV
$numbers
$heading
-,-,00:1f:c6:3a:10:01,192.168.1.101,2001,ﾂｱﾐ｡,pw2001,$tail,voip.lan,$rest
CSV

# An address file typed with the phone numbers' leading zeros.
cat > "$work/addresses.csv" <<CSV
VoIP_FDB,,,,,,,,,,,ADDRESS,
Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,Phone#,IPaddress,,Name,Phone#
0312345678,192.168.1.1,,,,,,,,,,Tanaka,0123
0312345679,192.168.1.2,,,,,,,,,,Suzuki,0124
CSV

text_columns=$(seq -s / 1 29 | sed 's|\([0-9]*\)|\1/2|g')
as_text="Text - txt - csv (StarCalc):44,34,76,1,$text_columns"
by_default="Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true"

convert() {  # infilter target-filter outdir file
  soffice --headless --norestore "-env:UserInstallation=$profile" --infilter="$1" \
    --convert-to "$2" --outdir "$3" "$4" > /dev/null
}
mkdir -p "$work/text" "$work/default" "$work/quoted" "$work/sjis" "$work/kana"
# Every column typed as text, saved with the UTF-8 filter string most often copied.
convert "$as_text" "csv:Text - txt - csv (StarCalc):44,34,76,1" "$work/text" "$work/typed.csv"
cp "$work/text/typed.csv" "$here/calc-utf8-filter.csv"
# "Quote all text cells" (the seventh token).
convert "$as_text" "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true" "$work/quoted" \
  "$work/typed.csv"
cp "$work/quoted/typed.csv" "$here/calc-quote-all.csv"
# Saved as Japanese Shift-JIS, the other options as Calc proposes them.
convert "$as_text" "csv:Text - txt - csv (StarCalc):44,34,64" "$work/sjis" "$work/typed.csv"
cp "$work/sjis/typed.csv" "$here/calc-shift-jis.csv"
convert "$as_text" "csv:Text - txt - csv (StarCalc):44,34,64" "$work/kana" "$work/katakana.csv"
cp "$work/kana/katakana.csv" "$here/calc-cp932-valid-as-utf8.csv"
# Workbooks: the text columns, and Calc's own reading of the numbers (0312345678 becomes a
# number, 1E5 becomes 100000, 2026-12-25 a date).
for format in xlsx ods; do
  convert "$as_text" "$format" "$work/text" "$work/typed.csv"
  cp "$work/text/typed.$format" "$here/calc-text.$format"
  convert "$by_default" "$format" "$work/default" "$work/typed.csv"
  cp "$work/default/typed.$format" "$here/calc-default-import.$format"
done
mkdir -p "$work/book"
convert "$by_default" ods "$work/book" "$work/addresses.csv"
cp "$work/book/addresses.ods" "$here/calc-address-default-import.ods"
