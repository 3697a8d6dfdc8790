#!/usr/bin/python3
"""Writes a movie of a published game's shape: many sprites without scripts shown over
many frames, a few exported sounds of about 1 MB each, ActionScript 2 classes defined
by the init clips of sprites exported under "__Packages." (game.Hero extends
game.Actor, and its jump method attaches the sound "snd_jump"), frame scripts that
reach no export (stop, gotoAndPlay, play), and three frames whose scripts reach
exports: FRAMES/6 attaches the sprite "Thing" by name, FRAMES/3 makes a game.Hero and
makes it jump, FRAMES/2 plays every sound by a name it makes ("snd_" + a word).
With tracks, also a component: the class game.Menu, whose script joins strings and
names its member "m", and the sprite "MenuClip" its linkage registers the class for,
shown over ten frames from 3/4 of the movie on; and music tracks exported as
"music_1", "music_2"...: of the names scripts make, only one begun with a word that
FRAMES/2 keeps in an array ("music" among them) may be one of those.
The other frame scripts and those of the sprites come as an obfuscator leaves them: a
decoy pool of capitals ("A", "B", "C", "D") behind a condition the player always takes,
whose value a jump back carries to a second condition, which it also always takes; the
script's own pool of one-letter names, set where the jump back starts, which the script
sets as variables with an action the player does not know (and steps over) between each
name and its value; then each name pushed above a condition that never holds (x ^ x,
x & ~x), whose arm the player takes pops it again. Four exported sounds begin with those
letters, "aitem" of 127 KB, "boo2" of 40 KB, "cannon" of 96 KB and "dive" of 64 KB, which
no script reaches.

    game_movie.py [--sprites N] [--frames N] [--sounds N] [--sound-kb N]
                  [--tracks N] [--track-kb N] OUT.swf

Defaults: 150 sprites, 120 frames, 5 sounds of 1024 KB, 3 tracks of 256 KB, about
6 MB in all, compressed as published movies are; with no tracks, no component. The
same options give the same bytes.
"""
import argparse
import hashlib
import struct
import sys

from swf_bits import (Bits, Const, Reg, act, constant_pool, function, matrix, movie_file, place, push, rect,
                      signed_bits, tag)

SOUND_WORDS = ["music", "jump", "coin", "hit", "win", "lose", "step", "door", "bell", "wind"]
SHAPES = 40
FIRST_SPRITE = 1000
THING = 900
FIRST_SOUND = 800
ACTOR = 700
HERO = 701
MENU = 702
MENU_CLIP = 703
FIRST_TRACK = 810
FIRST_DECOY = 850
DECOY_SOUNDS = [("aitem", 127 * 1024), ("boo2", 40 * 1024), ("cannon", 96 * 1024), ("dive", 64 * 1024)]
DEPTHS = 8


# Actions, written as the authoring tool writes them.

GET_VARIABLE, SET_MEMBER, GET_MEMBER, NOT, POP = act(0x1C), act(0x4F), act(0x4E), act(0x12), act(0x17)
NEW_OBJECT, NEW_METHOD, CALL_METHOD, CALL_FUNCTION = act(0x40), act(0x53), act(0x52), act(0x3D)
DEFINE_LOCAL, ADD2, LESS2, INCREMENT, EXTENDS = act(0x3C), act(0x47), act(0x48), act(0x50), act(0x69)
STOP, PLAY, INIT_ARRAY, TRACE, RETURN = act(0x07), act(0x06), act(0x42), act(0x26), act(0x3E)
SET_VARIABLE = act(0x1D)
EQUALS, PUSH_DUPLICATE, BIT_AND, BIT_XOR = act(0x0E), act(0x4C), act(0x60), act(0x62)
# A code no player knows: the player steps over it.
UNKNOWN = act(0x6F)


def store_register(n):
    return act(0x87, bytes([n]))


def goto_frame(n):
    return act(0x81, struct.pack("<H", n))


def assemble(parts):
    """Bytes and labels: ("label", L), ("if", L) and ("jump", L) branch to a label."""
    at, labels = 0, {}
    for p in parts:
        if isinstance(p, tuple) and p[0] == "label":
            labels[p[1]] = at
        else:
            at += 5 if isinstance(p, tuple) else len(p)
    out = b""
    for p in parts:
        if isinstance(p, tuple):
            if p[0] != "label":
                code = 0x9D if p[0] == "if" else 0x99
                out += act(code, struct.pack("<h", labels[p[1]] - (len(out) + 5)))
        else:
            out += p
    return out + b"\x00"


def obfuscated(parts):
    """The script as an obfuscator leaves it. The numbers differ, so the first If always
    branches, to where the script's own pool of one-letter names is set; the false pushed
    first becomes true there, and the jump back brings it to the second If, which always
    branches over the decoy pool. Then d = 1; c = d; b = c; a = b; with an unknown action
    before each setVariable; each name pushed above a condition that never holds, whose
    arm the player takes pops it; and the script."""
    names = [push(Const(3), 1) + UNKNOWN + SET_VARIABLE]
    names += [push(Const(k), Const(k + 1)) + GET_VARIABLE + UNKNOWN + SET_VARIABLE for k in (2, 1, 0)]
    for k in range(4):
        x = 718859552 + 7919 * k
        never = push(x) + PUSH_DUPLICATE + BIT_XOR if k % 2 == 0 else push(x, -x - 1) + BIT_AND
        names += [push(Const(k)) + never, ("if", "kept%d" % k), POP, ("label", "kept%d" % k)]
    return assemble([push(False, 1295334814, 1295334905) + EQUALS + NOT, ("if", "real"),
                     ("label", "back"), ("if", "body"), constant_pool("A", "B", "C", "D"),
                     ("label", "body")] + names + parts +
                    [("jump", "end"), ("label", "real"), constant_pool("a", "b", "c", "d") + PUSH_DUPLICATE + NOT,
                     ("jump", "back"), ("label", "end")])


def path(*names):
    """_global.a.b...: the value of the path."""
    code = push("_global") + GET_VARIABLE
    for n in names:
        code += push(n) + GET_MEMBER
    return code


def class_script(name, constructor, methods, parent=None):
    """if (!_global.game) _global.game = new Object();
    if (!_global.game.NAME) { game.NAME = constructor; [extends parent;] methods;
    ASSetPropFlags(game.NAME.prototype, null, 1); }"""
    parts = [path("game"), NOT, NOT, ("if", "package"),
             push("_global") + GET_VARIABLE + push("game", 0, "Object") + NEW_OBJECT + SET_MEMBER,
             ("label", "package"),
             path("game", name), NOT, NOT, ("if", "done"),
             path("game") + push(name) + function(constructor) + store_register(1) + SET_MEMBER]
    if parent:
        parts.append(push(Reg(1)) + path("game", parent) + EXTENDS)
    parts.append(push(Reg(1), "prototype") + GET_MEMBER + store_register(2) + POP)
    for method, body in methods:
        parts.append(push(Reg(2), method) + function(body) + SET_MEMBER)
    parts.append(push(1, None) + path("game", name, "prototype") + push(3, "ASSetPropFlags") + CALL_FUNCTION + POP)
    parts.append(("label", "done"))
    return assemble(parts)


def actor_script():
    constructor = push("this") + GET_VARIABLE + push("x", 0) + SET_MEMBER
    step = push("this") + GET_VARIABLE + push("x", "this") + GET_VARIABLE + push("x") + GET_MEMBER + push(1) + ADD2 + SET_MEMBER
    return class_script("Actor", constructor, [("step", step)])


def hero_script():
    constructor = push("this") + GET_VARIABLE + push("lives", 3) + SET_MEMBER
    # var s = new Sound(this); s.attachSound("snd_jump"); s.start();
    jump = (push("s", "this") + GET_VARIABLE + push(1, "Sound") + NEW_OBJECT + DEFINE_LOCAL +
            push("snd_jump", 1, "s") + GET_VARIABLE + push("attachSound") + CALL_METHOD + POP +
            push(0, "s") + GET_VARIABLE + push("start") + CALL_METHOD + POP)
    return class_script("Hero", constructor, [("jump", jump)], parent="Actor")


def menu_script():
    """class game.Menu { var m = 0; function label() { return "Menu " + this.m; } }"""
    constructor = push("this") + GET_VARIABLE + push("m", 0) + SET_MEMBER
    label = push("Menu ", "this") + GET_VARIABLE + push("m") + GET_MEMBER + ADD2 + RETURN
    return class_script("Menu", constructor, [("label", label)])


def linkage_script():
    """Object.registerClass("MenuClip", game.Menu);"""
    return assemble([path("game", "Menu") + push("MenuClip", 2, "Object") + GET_VARIABLE + push("registerClass") +
                     CALL_METHOD + POP])


def attach_script():
    """trace(this.attachMovie("Thing", "thing", 100)); stop();"""
    return assemble([push(100, "thing", "Thing", 3, "this") + GET_VARIABLE + push("attachMovie") + CALL_METHOD +
                     TRACE + STOP])


def hero_frame_script():
    """var h = new game.Hero(); h.jump(); stop();"""
    return assemble([push("h", 0, "game") + GET_VARIABLE + push("Hero") + NEW_METHOD + DEFINE_LOCAL +
                     push(0, "h") + GET_VARIABLE + push("jump") + CALL_METHOD + POP + STOP])


def sounds_script(words):
    """var names = [...]; for (var i = 0; i < names.length; i++) {
    var s = new Sound(); s.attachSound("snd_" + names[i]); s.start(); }"""
    return assemble([
        push("names", *reversed(words), len(words)) + INIT_ARRAY + DEFINE_LOCAL,
        push("i", 0) + DEFINE_LOCAL,
        ("label", "loop"),
        push("i") + GET_VARIABLE + push("names") + GET_VARIABLE + push("length") + GET_MEMBER + LESS2 + NOT,
        ("if", "end"),
        push("s", 0, "Sound") + NEW_OBJECT + DEFINE_LOCAL,
        push("snd_", "names") + GET_VARIABLE + push("i") + GET_VARIABLE + GET_MEMBER + ADD2 +
        push(1, "s") + GET_VARIABLE + push("attachSound") + CALL_METHOD + POP,
        push(0, "s") + GET_VARIABLE + push("start") + CALL_METHOD + POP,
        push("i", "i") + GET_VARIABLE + INCREMENT + act(0x1D),
        ("jump", "loop"),
        ("label", "end"),
        STOP,
    ])


# Definitions and display tags.

def define_shape(shape_id, n):
    """A filled rectangle of its own colour and size."""
    w, h = 400 + 37 * n, 300 + 53 * (n % 9)
    colour = bytes([(n * 67) % 256, (n * 151) % 256, (n * 29) % 256])
    body = struct.pack("<H", shape_id) + rect(0, w, 0, h) + b"\x01\x00" + colour + b"\x00"
    b = Bits()
    b.put(1, 4)                # fill bits
    b.put(0, 4)                # line bits
    b.put(0, 1)
    b.put(0b00011, 5)          # fill style 0 and a move
    b.put(1, 5)                # move bits: to 0, 0
    b.signed(0, 1)
    b.signed(0, 1)
    b.put(1, 1)                # fill style 1
    for dx, dy in ((w, 0), (0, h), (-w, 0), (0, -h)):
        n_bits = max(2, signed_bits(dx, dy))
        b.put(0b11, 2)         # straight edge
        b.put(n_bits - 2, 4)
        b.put(0, 1)            # along an axis
        b.put(1 if dx == 0 else 0, 1)
        b.signed(dy if dx == 0 else dx, n_bits)
    b.put(0, 6)                # end
    return tag(2, body + b.done())


def move(depth, x, y):
    return tag(26, bytes([0x05]) + struct.pack("<H", depth) + matrix(x, y))


def define_sprite(sprite_id, n):
    """Four frames moving a shape; every tenth sprite also stops in its last frame and
    goes back to its second one from its first, which reaches nothing."""
    inner = []
    for f in range(4):
        inner.append(place(1, 1 + n % SHAPES, 10 * f, 5 * f) if f == 0 else move(1, 10 * f, 5 * f))
        if n % 10 == 0 and f == 0:
            inner.append(tag(12, obfuscated([goto_frame(1) + PLAY])))
        if n % 10 == 0 and f == 3:
            inner.append(tag(12, assemble([STOP])))
        inner.append(tag(1, b""))
    inner.append(tag(0, b""))
    return tag(39, struct.pack("<HH", sprite_id, 4) + b"".join(inner))


def noise(seed, size):
    out, block = bytearray(), 0
    while len(out) < size:
        out += hashlib.sha256(b"%d:%d" % (seed, block)).digest()
        block += 1
    return bytes(out[:size])


def define_sound(sound_id, n, size):
    """Uncompressed 16-bit mono samples at 22 kHz."""
    return tag(14, struct.pack("<HBI", sound_id, 0x3A, size // 2) + noise(n, size))


def export(names):
    return tag(56, struct.pack("<H", len(names)) + b"".join(struct.pack("<H", i) + n.encode() + b"\x00"
                                                            for i, n in names))


def movie(sprites, frames, sounds, sound_bytes, tracks, track_bytes):
    words = SOUND_WORDS[:sounds]
    tags = [tag(69, struct.pack("<I", 0)), tag(9, bytes([0x20, 0x30, 0x40]))]
    tags += [define_shape(1 + n, n) for n in range(SHAPES)]
    tags += [define_sprite(FIRST_SPRITE + n, n) for n in range(sprites)]
    tags.append(tag(39, struct.pack("<HH", THING, 1) + place(1, 2, 0, 0) + tag(1, b"") + tag(0, b"")))
    tags += [define_sound(FIRST_SOUND + n, n, sound_bytes) for n in range(sounds)]
    tags += [define_sound(FIRST_TRACK + n, len(SOUND_WORDS) + n, track_bytes) for n in range(tracks)]
    tags += [define_sound(FIRST_DECOY + n, 100 + n, size) for n, (_, size) in enumerate(DECOY_SOUNDS)]
    classes = [ACTOR, HERO] + ([MENU] if tracks else [])
    for class_id in classes:
        tags.append(tag(39, struct.pack("<HH", class_id, 1) + tag(1, b"") + tag(0, b"")))
    names = ([(THING, "Thing")] + [(FIRST_SOUND + n, "snd_" + w) for n, w in enumerate(words)] +
             [(ACTOR, "__Packages.game.Actor"), (HERO, "__Packages.game.Hero")] +
             [(FIRST_DECOY + n, name) for n, (name, _) in enumerate(DECOY_SOUNDS)])
    if tracks:
        tags.append(tag(39, struct.pack("<HH", MENU_CLIP, 1) + place(1, 3, 0, 0) + tag(1, b"") + tag(0, b"")))
        names += ([(MENU, "__Packages.game.Menu"), (MENU_CLIP, "MenuClip")] +
                  [(FIRST_TRACK + n, "music_%d" % (n + 1)) for n in range(tracks)])
    tags.append(export(names))
    tags.append(tag(59, struct.pack("<H", ACTOR) + actor_script()))
    tags.append(tag(59, struct.pack("<H", HERO) + hero_script()))
    if tracks:
        tags.append(tag(59, struct.pack("<H", MENU) + menu_script()))
        tags.append(tag(59, struct.pack("<H", MENU_CLIP) + linkage_script()))
    # The sprites without scripts, eight at a time, each depth changing its sprite
    # every fifteen frames; the sprites with scripts (every tenth) only at depth 9 of
    # the frames between 2/5 and 1/2 of the movie.
    plain = [n for n in range(sprites) if n % 10 != 0]
    scripted = [n for n in range(sprites) if n % 10 == 0]
    special = {frames // 6: attach_script(), frames // 3: hero_frame_script(), frames // 2: sounds_script(words)}
    for f in range(frames):
        for d in range(1, DEPTHS + 1):
            x, y = 300 * d + 7 * f, 200 * d + 3 * (f % 40)
            if f % 15 == 0:
                if f:
                    tags.append(tag(28, struct.pack("<H", d)))
                tags.append(place(d, FIRST_SPRITE + plain[(f // 15 * DEPTHS + d) % len(plain)], x, y))
            else:
                tags.append(move(d, x, y))
        if scripted and f == frames * 2 // 5:
            tags.append(place(DEPTHS + 1, FIRST_SPRITE + scripted[f % len(scripted)], 100, 100))
        if scripted and f == frames // 2 + 1:
            tags.append(tag(28, struct.pack("<H", DEPTHS + 1)))
        if tracks and f == frames * 3 // 4:
            tags.append(place(DEPTHS + 2, MENU_CLIP, 200, 200))
        if tracks and f == frames * 3 // 4 + 10:
            tags.append(tag(28, struct.pack("<H", DEPTHS + 2)))
        if f in special:
            tags.append(tag(12, special[f]))
        elif f % 12 == 5:
            tags.append(tag(12, obfuscated([goto_frame(f + 2) + PLAY])))
        elif f % 12 == 11:
            tags.append(tag(12, assemble([PLAY])))
        tags.append(tag(1, b""))
    tags.append(tag(0, b""))
    return movie_file(8, frames, tags, stage=(11000, 8000), compressed=True)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sprites", type=int, default=150)
    parser.add_argument("--frames", type=int, default=120)
    parser.add_argument("--sounds", type=int, default=5)
    parser.add_argument("--sound-kb", type=int, default=1024)
    parser.add_argument("--tracks", type=int, default=3)
    parser.add_argument("--track-kb", type=int, default=256)
    parser.add_argument("out")
    args = parser.parse_args(argv)
    if not (10 <= args.sprites <= 700 and 12 <= args.frames <= 16000 and 1 <= args.sounds <= len(SOUND_WORDS) and
            1 <= args.sound_kb <= 65536 and 0 <= args.tracks <= 90 and 1 <= args.track_kb <= 65536):
        parser.error("sprites 10-700, frames 12-16000, sounds 1-%d, sound-kb 1-65536, tracks 0-90, track-kb 1-65536" %
                     len(SOUND_WORDS))
    data = movie(args.sprites, args.frames, args.sounds, args.sound_kb * 1024, args.tracks, args.track_kb * 1024)
    with open(args.out, "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
