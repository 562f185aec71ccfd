#!/usr/bin/env bash
# Makes the game's sound clips from sox synth recipes: short effects plus one music loop.
# Usage: tools/make_sounds.sh OUTDIR    (writes OUTDIR/<Name>.wav)
# Generators run at full scale, so each one is turned down before any filter (filters overshoot),
# and every clip ends normalised below full scale; -R makes the noise repeatable, so
# the same recipe always gives the same file.
set -euo pipefail

out="$1"
mkdir -p "$out"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/bb_sounds.XXXXXX")"
trap 'rm -rf "$tmp"' EXIT

fmt=(-r 44100 -b 16 -c 1)
gen() { local file="$1"; shift; sox -R -n "${fmt[@]}" "$file" "$@"; }
# mix OUT IN... : sum of the inputs; sox -m scales each by 1/n, so the sum cannot clip.
mix() { local o="$1"; shift; sox -R -m "$@" "${fmt[@]}" "$o"; }
# at OUT IN SECONDS : IN delayed by SECONDS of silence.
at() { sox -R "$2" "${fmt[@]}" "$1" pad "$3" 0; }
# finish IN NAME PEAK_DB : normalised to PEAK_DB and written out.
finish() { sox -R "$1" "${fmt[@]}" "$out/$2.wav" gain -n "$3"; }

# Button: a dry click, a falling blip over a tick of noise.
gen "$tmp/b1.wav" synth 0.07 sine 1700:900 fade q 0.001 0.07 0.066
gen "$tmp/b2.wav" synth 0.07 whitenoise gain -8 highpass 3000 fade q 0 0.07 0.068 gain -10
mix "$tmp/button.wav" "$tmp/b1.wav" "$tmp/b2.wav"
finish "$tmp/button.wav" Button -6

# DiceFire: a whoosh, band-passed pink noise that swells and dies away, a faint rising tone under it.
gen "$tmp/f1.wav" synth 0.42 pinknoise gain -8 band 1400 1200 fade h 0.18 0.42 0.24
gen "$tmp/f2.wav" synth 0.42 sine 300:700 fade h 0.18 0.42 0.24 gain -14
mix "$tmp/fire.wav" "$tmp/f1.wav" "$tmp/f2.wav"
finish "$tmp/fire.wav" DiceFire -5

# knock OUT LOW HIGH LENGTH : a wooden knock, two damped partials and a short thump of noise.
knock() {
    gen "$tmp/k1.wav" synth "$4" sine "$2" sine mix "$3" fade l 0.001 "$4" "$4"
    gen "$tmp/k2.wav" synth 0.03 brownnoise gain -8 lowpass 900 fade l 0 0.03 0.03
    mix "$1" "$tmp/k1.wav" "$tmp/k2.wav"
}

# DiceMove: one wooden knock.
knock "$tmp/move.wav" 205 530 0.13
finish "$tmp/move.wav" DiceMove -4

# DiceEnd: a clatter, knocks of falling size and pitch coming to rest.
knock "$tmp/c1.wav" 240 610 0.12
knock "$tmp/c2.wav" 280 720 0.10
knock "$tmp/c3.wav" 220 560 0.10
knock "$tmp/c4.wav" 300 780 0.08
at "$tmp/d1.wav" "$tmp/c1.wav" 0
at "$tmp/d2.wav" "$tmp/c2.wav" 0.085
sox -R "$tmp/c3.wav" "${fmt[@]}" "$tmp/d3.wav" pad 0.16 0 gain -3
sox -R "$tmp/c4.wav" "${fmt[@]}" "$tmp/d4.wav" pad 0.215 0 gain -7
mix "$tmp/end.wav" "$tmp/d1.wav" "$tmp/d2.wav" "$tmp/d3.wav" "$tmp/d4.wav"
finish "$tmp/end.wav" DiceEnd -4

# Fracture: glass, a bright crack of noise and a shower of high pings that ring out.
gen "$tmp/g0.wav" synth 0.25 whitenoise gain -8 highpass 2500 fade l 0 0.25 0.25
gen "$tmp/g1.wav" synth 0.5 sine 2637 fade l 0.001 0.5 0.5
gen "$tmp/g2.wav" synth 0.45 sine 3520 fade l 0.001 0.45 0.45 pad 0.04 0
gen "$tmp/g3.wav" synth 0.4 sine 4186 fade l 0.001 0.4 0.4 pad 0.09 0
gen "$tmp/g4.wav" synth 0.35 sine 5274 fade l 0.001 0.35 0.35 pad 0.15 0
gen "$tmp/g5.wav" synth 0.3 sine 3136 fade l 0.001 0.3 0.3 pad 0.22 0
mix "$tmp/glass.wav" "$tmp/g0.wav" "$tmp/g1.wav" "$tmp/g2.wav" "$tmp/g3.wav" "$tmp/g4.wav" "$tmp/g5.wav"
sox -R "$tmp/glass.wav" "${fmt[@]}" "$tmp/glass2.wav" pad 0 0.15 reverb 20 50 60
finish "$tmp/glass2.wav" Fracture -5

# EnemyOver: a soft pop, a quick downward blip with a round low body.
gen "$tmp/p1.wav" synth 0.11 sine 900:140 fade q 0.002 0.11 0.09
gen "$tmp/p2.wav" synth 0.11 sine 180 fade l 0.002 0.11 0.1 gain -6
mix "$tmp/pop.wav" "$tmp/p1.wav" "$tmp/p2.wav"
finish "$tmp/pop.wav" EnemyOver -8

# note OUT FREQ LENGTH [GAIN] : a brassy note, triangle with a little square, soft attack and release.
note() {
    gen "$tmp/n1.wav" synth "$3" triangle "$2" fade h 0.015 "$3" 0.08
    gen "$tmp/n2.wav" synth "$3" square "$2" gain -8 lowpass 2500 fade h 0.015 "$3" 0.08 gain -12
    mix "$1" "$tmp/n1.wav" "$tmp/n2.wav"
    if [ -n "${4:-}" ]; then sox -R "$1" "${fmt[@]}" "$tmp/ng.wav" gain "$4" && mv "$tmp/ng.wav" "$1"; fi
}

# GameSuccess: a fanfare, C E G rising to a held high C over a C major chord.
note "$tmp/w1.wav" 523.25 0.14
note "$tmp/w2.wav" 659.25 0.14
note "$tmp/w3.wav" 783.99 0.14
note "$tmp/w4.wav" 1046.5 0.62
note "$tmp/w5.wav" 523.25 0.62 -6
note "$tmp/w6.wav" 659.25 0.62 -6
at "$tmp/x2.wav" "$tmp/w2.wav" 0.13
at "$tmp/x3.wav" "$tmp/w3.wav" 0.26
at "$tmp/x4.wav" "$tmp/w4.wav" 0.39
at "$tmp/x5.wav" "$tmp/w5.wav" 0.39
at "$tmp/x6.wav" "$tmp/w6.wav" 0.39
mix "$tmp/win.wav" "$tmp/w1.wav" "$tmp/x2.wav" "$tmp/x3.wav" "$tmp/x4.wav" "$tmp/x5.wav" "$tmp/x6.wav"
sox -R "$tmp/win.wav" "${fmt[@]}" "$tmp/win2.wav" pad 0 0.35 reverb 30 50 70
finish "$tmp/win2.wav" GameSuccess -3

# GameOver: a loss sting, three falling steps and a long low note that wobbles down.
note "$tmp/l1.wav" 392.00 0.24
note "$tmp/l2.wav" 369.99 0.24
note "$tmp/l3.wav" 349.23 0.24
gen "$tmp/l4a.wav" synth 0.75 triangle 329.63:293.66 fade h 0.015 0.75 0.35 tremolo 6 30
gen "$tmp/l4b.wav" synth 0.75 sine 164.81:146.83 fade h 0.015 0.75 0.35 gain -4
mix "$tmp/l4.wav" "$tmp/l4a.wav" "$tmp/l4b.wav"
at "$tmp/y2.wav" "$tmp/l2.wav" 0.25
at "$tmp/y3.wav" "$tmp/l3.wav" 0.50
at "$tmp/y4.wav" "$tmp/l4.wav" 0.75
mix "$tmp/lose.wav" "$tmp/l1.wav" "$tmp/y2.wav" "$tmp/y3.wav" "$tmp/y4.wav"
sox -R "$tmp/lose.wav" "${fmt[@]}" "$tmp/lose2.wav" gain -3 lowpass 2200 pad 0 0.3 reverb 25 50 60
finish "$tmp/lose2.wav" GameOver -3

# Music: an 8-second loop, four bars of soft pad chords (Am F C G) with a plucked arpeggio. Every
# note ends inside its bar, so the loop joins without a click.
bar=2.0
chords=("220.00 261.63 329.63" "174.61 220.00 261.63" "261.63 329.63 392.00" "196.00 246.94 293.66")
bass=(110.00 87.31 130.81 98.00)
bars=()
for i in 0 1 2 3; do
    read -r a b c <<<"${chords[$i]}"
    gen "$tmp/pa.wav" synth $bar triangle "$a" fade h 0.4 $bar 0.6
    gen "$tmp/pb.wav" synth $bar triangle "$b" fade h 0.4 $bar 0.6
    gen "$tmp/pc.wav" synth $bar triangle "$c" fade h 0.4 $bar 0.6
    gen "$tmp/pd.wav" synth $bar sine "${bass[$i]}" fade h 0.05 $bar 0.5
    parts=("$tmp/pa.wav" "$tmp/pb.wav" "$tmp/pc.wav" "$tmp/pd.wav")
    j=0
    for f in "$a" "$b" "$c" "$b"; do
        hi=$(awk -v f="$f" 'BEGIN { printf "%.2f", f * 2 }')
        gen "$tmp/q$j.wav" synth 0.45 pluck "$hi" fade l 0 0.45 0.4 pad "$(awk -v j=$j 'BEGIN { print j * 0.5 }')" 0
        parts+=("$tmp/q$j.wav")
        j=$((j + 1))
    done
    mix "$tmp/bar$i.wav" "${parts[@]}"
    sox -R "$tmp/bar$i.wav" "${fmt[@]}" "$tmp/barx$i.wav" trim 0 $bar pad 0 "$(awk -v l="$(soxi -D "$tmp/bar$i.wav")" -v b=$bar 'BEGIN { d = b - l; print (d > 0 ? d : 0) }')"
    bars+=("$tmp/barx$i.wav")
done
sox -R "${bars[@]}" "${fmt[@]}" "$tmp/music.wav"
sox -R "$tmp/music.wav" "${fmt[@]}" "$tmp/music2.wav" gain -3 lowpass 3500
finish "$tmp/music2.wav" Music -9
