#!/usr/bin/python3
# Writes the small MIDI files of seeds/, byte by byte, so that each shows
# what it holds. Run it from anywhere; the files are committed and the
# fuzz target never runs this script.
import os
import struct

SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds')


def header(fmt, tracks, division):
    return b'MThd' + struct.pack('>IHHH', 6, fmt, tracks, division)


def track(events):
    body = b''.join(events) + b'\x00\xff\x2f\x00'
    return b'MTrk' + struct.pack('>I', len(body)) + body


def delta(ticks):
    # A variable-length quantity: seven bits a byte, high bit on all but the last.
    out = [ticks & 0x7F]
    ticks >>= 7
    while ticks:
        out.append(0x80 | (ticks & 0x7F))
        ticks >>= 7
    return bytes(reversed(out))


def meta(ticks, kind, data):
    return delta(ticks) + bytes([0xFF, kind, len(data)]) + data


def name(ticks, text):
    return meta(ticks, 0x03, text.encode())


def tempo(ticks, micros):
    return meta(ticks, 0x51, micros.to_bytes(3, 'big'))


def signature(ticks, numerator, power):
    return meta(ticks, 0x58, bytes([numerator, power, 24, 8]))


def on(ticks, key, velocity, channel=0):
    return delta(ticks) + bytes([0x90 | channel, key, velocity])


def off(ticks, key, channel=0):
    return delta(ticks) + bytes([0x80 | channel, key, 64])


def save(name_, data):
    with open(os.path.join(SEEDS, name_), 'wb') as f:
        f.write(data)


# Format 0: tempo, 3/4, a chord, then a melody in running status (the
# status byte left out after the first note-on, note-offs as velocity 0).
save('format0_chord.mid', header(0, 1, 96) + track([
    tempo(0, 500000), signature(0, 3, 2),
    on(0, 60, 80), on(0, 64, 80), on(0, 67, 80),
    off(96, 60), off(0, 64), off(0, 67),
    on(0, 62, 90), delta(48) + bytes([62, 0]), delta(0) + bytes([65, 100]), delta(48) + bytes([65, 0]),
]))

# Format 1: a title, two tracks of one name, overlapping notes (two
# voices), a later tempo change and a drum note on channel 9.
save('format1_tracks.mid', header(1, 3, 480) + track([
    name(0, 'Seed Song'), tempo(0, 600000), signature(0, 6, 3), tempo(960, 400000),
]) + track([
    name(0, 'Piano'), on(0, 72, 100), on(240, 76, 90), off(240, 72), off(240, 76),
]) + track([
    name(0, 'Piano'), on(0, 36, 127, 9), off(120, 36, 9), on(0, 0, 1), off(1, 0), on(0, 127, 64), off(479, 127),
]))

# What a file may hold and the language may not: a tempo of 1 us per
# quarter and a metre of 65/4, both at tick 0, and 255/64 later.
save('out_of_range.mid', header(0, 1, 1) + track([
    tempo(0, 1), signature(0, 65, 2), signature(4, 255, 6), tempo(4, 16777215),
    on(0, 60, 100), off(1, 60),
]))
