#!/usr/bin/env bash
# Writes a demo configuration, outbound, event file and scripts into the
# directory given (created anew). Nothing here needs more than bash, coreutils and zip;
# given the path of talmir-nlc as well, it compiles the demo's nodelists with it.
set -euo pipefail
dir=${1:?usage: make-demo.sh DIR [TALMIR-NLC]}
nlc=${2:-}
# Only a directory this script made (it holds the marker) is ever deleted;
# anything else in that place is left alone.
marker=.talmir-demo
if [[ -L $dir ]]; then
  echo "make-demo.sh: $dir is a symbolic link; not touching it" >&2
  exit 1
elif [[ -f $dir/$marker && ! -L $dir/$marker ]]; then
  rm -rf -- "$dir"
elif [[ -e $dir ]] && ! [[ -d $dir && -z $(ls -A -- "$dir") ]]; then
  echo "make-demo.sh: $dir exists and was not made by this script; not touching it." >&2
  echo "Remove it yourself or choose another place (TALMIR_DEMO_DIR)." >&2
  exit 1
fi
mkdir -p "$dir"
echo "Demo directory made by demo/make-demo.sh; it is deleted and made anew on every run." > "$dir/$marker"
out=$dir/outbound
mkdir -p "$out" "$out.001" "$dir/othernet" "$dir/files" "$dir/log" "$dir/inbound"

le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }

# The 58-byte header of a FidoNet type-2 packet.
pkthdr() { # orig-zone orig-net orig-node dest-zone dest-net dest-node
  le16 "$3"; le16 "$6"; le16 2026; le16 11; le16 16; le16 21; le16 30; le16 0
  le16 0; le16 2; le16 "$2"; le16 "$5"; printf '\xfe\x00'; printf '\x00%.0s' {1..8}
  le16 "$1"; le16 "$4"; printf '\x00%.0s' {1..20}
}

# A packet with no messages: the header and the end marker.
packet() { # file orig-zone orig-net orig-node dest-zone dest-net dest-node
  local f=$1; shift
  { pkthdr "$@"; printf '\x00\x00'; } > "$f"
}

# One packed message; the text's lines end in CR, as FidoNet's do.
message() { # orig-net orig-node dest-net dest-node date to from subject text-lines...
  le16 2; le16 "$2"; le16 "$4"; le16 "$1"; le16 "$3"; le16 0; le16 0
  printf '%s\0%s\0%s\0%s\0' "$5" "$6" "$7" "$8"
  shift 8
  printf '%s\r' "$@"; printf '\0'
}

flow() { # file lines...
  local f=$1; shift
  : > "$f"
  for line in "$@"; do printf '%s\r\n' "$line" >> "$f"; done
}

# Files to send.
for name in nodediff.a46 fileecho.zip report.txt; do
  head -c $((RANDOM % 50000 + 2000)) /dev/urandom > "$dir/files/$name"
done
head -c 1200000 /dev/zero > "$dir/files/bigfile.iso"

# Real mail: netmail to 2:450/1 and 2:5020/52, and a zip bundle of echomail for 2:450/4.
{
  pkthdr 2 450 100 2 450 1
  message 450 100 450 1 "16 Dec 26  20:14:03" "Ann Hub" "Joe Sysop" "Routing for net 450" \
    "Hello Ann," "" "from Monday on please route the mail of 450/16 and its points" \
    "through your system; 450/16 is down for a week while its disk is replaced." \
    "" "Thanks, Joe" "" "--- TALMIR demo" " * Origin: Demo system (2:450/100)"
  message 450 100 450 1 "16 Dec 26  20:31:47" "Ann Hub" "Joe Sysop" "Re: Nodelist segment" \
    "Hi Ann," "" "the segment for next Friday is attached to the crash mail of 450/1." \
    "Please check the flags of 450/52: it moved to IBN:24555 last month." "" "Joe"
  message 450 100 450 1 "16 Dec 26  21:02:10" "Sysop" "Joe Sysop" "Poll times" \
    "Polls from here run at 02:30 and 14:30 every day; crash mail goes out at once."
  printf '\x00\x00'
} > "$out/01c20001.cut"
{
  pkthdr 2 450 100 2 5020 52
  message 450 100 5020 52 "16 Dec 26  18:45:00" "Ivan Petrov" "Joe Sysop" "Test message" \
    "Ivan," "" "this is a test of the new link; please answer with the same subject." "" "Joe"
  message 450 100 5020 52 "16 Dec 26  19:05:12" "Ivan Petrov" "Joe Sysop" "Areafix" \
    "Please link FIDOTEST and NET450.LOCAL for my system."
  printf '\x00\x00'
} > "$out/139c0034.iut"
mkdir -p "$dir/bundle"
for n in 1 2; do
  {
    pkthdr 2 450 100 2 450 4
    message 450 100 450 4 "16 Dec 26  1$n:00:00" "All" "Joe Sysop" "Echo packet $n, first message" \
      "AREA:NET450.LOCAL is where this would go in a real echo." "Message one of packet $n."
    message 450 100 450 4 "16 Dec 26  1$n:10:00" "All" "Ann Hub" "Echo packet $n, second message" \
      "Another message in packet $n, to have something to delete."
    printf '\x00\x00'
  } > "$dir/bundle/6b23399$n.pkt"
done
rm -f "$out/01c20004.su0"
(cd "$dir/bundle" && zip -j -q "$out/01c20004.su0" 6b233991.pkt 6b233992.pkt)
rm -rf "$dir/bundle"

# Own zone 2 (main outbound).
flow "$out/01c20001.clo" "^$dir/files/report.txt" "$dir/files/nodediff.a46"
packet "$out/01c20001.out" 2 450 100 2 450 1
flow "$out/01c20010.hlo" "$dir/files/fileecho.zip"
printf 'FILES\r\nNODEDIFF.A46 !secret\r\n' > "$out/01c20010.req"
mkdir -p "$out/01c20010.pnt"
packet "$out/01c20010.pnt/00000003.cut" 2 450 100 2 450 16
flow "$out/01c20010.pnt/00000007.hlo" "$dir/files/report.txt"
flow "$out/139c0034.dlo" "$dir/files/bigfile.iso"
flow "$out/01cc000a.ulo" "$dir/files/report.txt"
packet "$out/01cc000a.oux" 2 450 100 2 460 10
printf 'FILES\r\n' > "$out/01cc000a.rex"
packet "$out/01c20002.hut" 2 450 100 2 450 2
printf '\x03\x00' > "$out/01c20002.\$\$0"
printf '\x01\x00' > "$out/01c20002.\$\$2"
flow "$out/01c20003.clo" "$dir/files/nodediff.a46"
echo $$ > "$out/01c20003.bsy"
flow "$out/01c20004.flo" "#$out/01c20004.su0"

# Zone 1 of fidonet and zone 21 of othernet (its default zone, in the bare
# directory, as binkd keeps it).
flow "$out.001/00010001.clo" "$dir/files/nodediff.a46"
packet "$out.001/00fa000c.out" 2 450 100 1 250 12
packet "$dir/othernet/00010002.hut" 2 450 100 21 1 2
printf 'ALLFILES\r\n' > "$dir/othernet/00010002.req"

# Session history: TALMIR.HIS holds a 28-byte header and 84-byte records.
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }
zeros() { local n; for ((n = 0; n < $1; n++)); do printf '\x00'; done; }
text() { printf '%s' "$1"; zeros $(($2 - ${#1})); } # text NUL-padded to a field
session() { # node flags days-ago time duration sent received country area
  local day="$3 days ago"
  le16 2; le16 450; le16 "$1"; le16 0; le16 1; le16 1; le16 0; le16 2; le16 1; zeros 6
  le32 "$6"; le32 "$7"; le32 0; le32 0; text "$5" 8; text "$(LC_ALL=C date -d "$day" '+%d %b') $4" 16
  le16 $(($(date -d "$day" +%Y) | $(date -d "$day" +%w) << 12)); le16 "$2"; le16 1; zeros 2; le32 33600
  le16 "$8"; le16 "$9"; zeros 4
}
{
  text "HREV:  1. 0.pre1" 20; le32 2; le32 4
  session 1 5 2 09:12:40 03:25 48213 1020 49 89
  session 2 6 2 22:01:07 00:48 0 1300000 0 0
  session 10 5 1 10:30:00 12:02 2100000 6400 49 711
  session 10 13 1 10:45:11 00:05 0 0 49 711
  session 16 22 0 07:59:59 01:10 3300 88000 0 0
  session 1 5 0 08:15:30 02:00 12000 900 49 89
} > "$dir/TALMIR.HIS"
cat > "$dir/costs.cst" <<COSTS
; Demo cost table: price in cents per started unit, unit seconds, fee (write
; the fee, 0 too: without it the next tariff's unit length is taken as the fee).
currency EUR
Zone City     a:12,60,0 b:6,120,0
Zone Country  a:24,60,0 b:12,90,0
Timetable week    BBBBBBBBAAAAAAAAAABBBBBB
Timetable weekend BBBBBBBBBBBBBBBBBBBBBBBB
use City    1-5:week 0,6,7:weekend
use Country 1-5:week 0,6,7:weekend
Holidays 1.1, 25.12, 26.12
[City]
49-89
[Country]
49-*
COSTS

# Nodelists of the demo's own nodes: fidonet (zones 1 and 2, with a point
# list) and othernet (zone 21), in the CR LF lines of a real nodelist.
mkdir -p "$dir/nodelist"
crlf() { sed 's/$/\r/'; }
crlf > "$dir/nodelist/NODELIST.017" <<'NL'
;A Demo Nodelist for Friday, January 17, 2025 -- Day number 017 : 00000
Zone,1,North_America,Chicago,Zoe_Miller,1-312-555-0100,33600,CM,XA,IBN:z1.example.org
,1,Windy_City_Mail,Chicago,Ann_Miller,1-312-555-0101,33600,CM,IBN
Host,250,Lakeside_Net,Chicago,Larry_Lake,1-312-555-0250,33600,CM,IBN
,12,Lake_Shore_BBS,Evanston,Mary_Smith,-Unpublished-,300,INA:shore.example.org,IBN
Zone,2,Europe,Brussels,Jan_de_Vries,32-2-555-0100,33600,CM,XA,IBN:z2.example.org
Region,24,Germany,Berlin,Rita_Schulz,-Unpublished-,300,INA:r24.example.org,IBN
Host,450,Berlin_Net,Berlin,Hans_Meier,49-30-555-0450,33600,CM,XA,IBN
Hub,1,Spree_Hub,Berlin,Karl_Schmidt,49-30-555-0001,33600,CM,XA,IBN:spree.example.org
,2,Havel_Mailbox,Potsdam,Anna_Smith,49-331-555-0002,9600,XA
Pvt,3,Quiet_Point,Spandau,Peter_Schmidt,-Unpublished-,300,INA:quiet.example.org,IBN
Hold,4,Archive_Box,Mitte,Maria_Keller,49-30-555-0004,300
,16,Kiez_BBS,Kreuzberg,Anna_Schmidt,49-30-555-0016,33600,CM,IBN:kiez.example.org
,100,TALMIR_Demo,Berlin,Demo_Sysop,-Unpublished-,300,CM,IBN
Host,460,Brandenburg_Net,Cottbus,Bernd_Brand,49-355-555-0460,33600,CM
,10,Lausitz_Line,Cottbus,John_Smith,49-355-555-0010,9600,CM
Region,50,Russia,Moscow,Ivan_Petrov,7-495-555-0050,33600,CM
Host,5020,Moscow_Net,Moscow,Sergey_Ivanov,7-495-555-5020,33600,CM,XA
Down,52,Red_Square_BBS,Moscow,Olga_Smirnova,7-495-555-0052,33600,CM
NL
printf '\x1a' >> "$dir/nodelist/NODELIST.017"
crlf > "$dir/nodelist/POINTS.017" <<'PL'
;S Demo point list
Boss,2:450/16
,3,Kiez_Point_Three,Kreuzberg,Tom_Schmidt,-Unpublished-,300
,7,Kiez_Point_Seven,Kreuzberg,Anna_Smith,-Unpublished-,300
PL
crlf > "$dir/nodelist/OTHERNET.017" <<'NL'
;A Othernet demo list
Zone,21,Othernet_Zone,Oslo,Ola_Nordmann,-Unpublished-,300,IBN:z21.example.org
,2,Fjord_BBS,Bergen,Kari_Nordmann,-Unpublished-,300,IBN:fjord.example.org
NL
if [ -n "$nlc" ]; then
  "$nlc" "$dir/nodelist/NODELIST.017" "$dir/nodelist/POINTS.017" "$dir/nodelist/nodelist"
  "$nlc" --domain othernet "$dir/nodelist/OTHERNET.017" "$dir/nodelist/othernet"
fi

cat > "$dir/talmir.cfg" <<CFG
; TALMIR demo configuration: every path lies in this directory.
outbound $out
adress 2:450/100
logfile $dir/log/talmir.log
rescan $out/rescan.flg
domain 1-6 fidonet outbound nodelist
domain 21 othernet othernet othernet
nlpath $dir/nodelist
BinkleyMode
verbose yes
autoscan 120
flagscan 5
Eventfile $dir/events.txt
CostTable $dir/costs.cst
Historypath $dir
FastSelect 2:450/1
FastSelect 2:5020/52
FastSelect 1:1/1
; A file appearing here polls 2:450/1 crash and is deleted.
trigger $dir/poll.sem, POLL 2:450/1 C

Macro hubs, Poll the hubs crash
POLL 2:450/1 C
POLL 1:1/1 C
endmacro
Macro tidy, Put all normal mail of net 450 on hold
CHANGE 2:450/* N H
endmacro
CFG

cat > "$dir/events.txt" <<EVENTS
; Demo event file

Schedule Heartbeat * * * * * *
  Spawn date >> $dir/log/heartbeat.txt
EndSchedule

Schedule Nightly 2 30 * * * *
  POLL 2:450/1 C
  execmacro hubs
EndSchedule
EVENTS
echo "Demo written to $dir"
