#!/usr/bin/python3
# Writes the inputs of seeds/ for the effects target, byte by byte. Run it
# from anywhere; the files are committed and the fuzz target never runs
# this script. An input is: the effect's index in the registry, then
# operations of the target's little language (see effects_fuzz.cpp):
#   0 p v ...   set parameter p to a value chosen by v (>= 192: in range, by
#               the next byte)
#   1 p n s...  process 1 + n frames, two sample bytes per frame (>= 64:
#               (s - 160) / 96)
#   3 p 0       reset
import os

SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'seeds')
# Indexes in the registry's order.
EFFECTS = {'eq': 0, 'compressor': 2, 'expander': 5, 'delay': 6, 'reverb': 10, 'distortion': 12, 'saturation': 13}


def block(frames, level):
    sample = 160 + level
    return bytes([1, 0, frames - 1]) + bytes([sample, 255 - sample + 64]) * frames


def in_range(param, where):
    return bytes([0, param, 192, where])


def save(name, effect, ops):
    with open(os.path.join(SEEDS, name), 'wb') as f:
        f.write(bytes([EFFECTS[effect]]) + b''.join(ops))


# The oversampling shapers fed blocks of one and two frames, shorter than
# their filters reach back, between ordinary ones.
for effect in ('distortion', 'saturation'):
    save(effect + '_short_blocks', effect,
         [block(1, 40), block(1, -40), block(2, 60), block(16, 20), block(1, 90), in_range(0, 255), block(3, -70)])

# Ordinary blocks with a parameter moved between them and a reset.
save('eq_blocks', 'eq', [block(32, 30), in_range(1, 200), block(7, -50), bytes([3, 0, 0]), block(64, 10)])
save('compressor_blocks', 'compressor', [in_range(0, 10), block(48, 90), block(48, -90), block(5, 0)])
save('delay_blocks', 'delay', [in_range(0, 30), block(64, 60), block(1, 0), block(100, 0)])
save('reverb_blocks', 'reverb', [block(24, 80), in_range(2, 128), block(24, -80)])

# The largest finite range (a special value, 3) followed by a reset: the
# expander's gain starts from its range, which must be in range itself.
save('expander_far_range_reset', 'expander', [bytes([0, 4, 3]), bytes([3, 0, 0])])
