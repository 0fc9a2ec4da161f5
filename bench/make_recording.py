#!/usr/bin/env python3
"""Makes the long animation of the picture measure: a screen recording of the
card table, written by ImageMagick the way a recording of a desktop is.

From the build's own pictures (the table's felt and the card faces that
tools/gifpack draws) it lays out a 640 x 421 view of the table, deals the
cards one by one from the middle to the three seats (each card slides in
eight steps), moves the pointer every frame, counts the clock down, and
twice switches to another view of the table as a recording does when a
window moves. ImageMagick then brings every frame to one palette and
writes the frames as it optimises an animation: each frame only the
rectangle that changed, unchanged pixels transparent. It runs in segments
of forty frames (each starting with a whole screen), which keeps it within
the memory limits of Debian's ImageMagick policy.

usage: make_recording.py PICTURES_DIR FONT OUTPUT.gif
"""
import os
import subprocess
import sys
import tempfile

CONVERT = "convert-im6.q16"
WIDTH, HEIGHT = 640, 421
CARDS = 40
STEPS = 8


def gif_size(path):
    with open(path, "rb") as f:
        head = f.read(10)
    if len(head) < 10 or head[:3] != b"GIF":
        return None
    return head[6] | head[7] << 8, head[8] | head[9] << 8


SEGMENT_CARDS = 5  # cards per ImageMagick run: 40 full frames stay within its memory limits


def main():
    pictures, font, output = sys.argv[1:4]
    felt = os.path.join(pictures, "design", "10.gif")
    gif_dir = os.path.join(pictures, "gif")
    faces = sorted((p for p in os.listdir(gif_dir) if p.endswith(".gif")), key=lambda p: int(p[:-4]))
    faces = [os.path.join(gif_dir, p) for p in faces if gif_size(os.path.join(gif_dir, p)) == (90, 120)]
    if not os.path.exists(felt) or len(faces) < 10:
        sys.exit("make_recording: the table's pictures are missing in " + pictures)
    faces = [faces[i % len(faces)] for i in range(CARDS)]
    # Three views of the table: the recording switches at these cards.
    views = ["+80+90", "+40+150", "+150+20"]
    switches = (CARDS // 3, 2 * CARDS // 3)

    def view_of(k):
        return sum(1 for s in switches if k >= s)

    def scene(k):
        """The screen before card k flies: its view with the cards dealt on it."""
        args = ["(", felt, "-crop", "%dx%d%s" % (WIDTH, HEIGHT, views[view_of(k)]), "+repage"]
        for j in range(k):
            args += [faces[j], "-geometry", "+%d+%d" % seat(j), "-composite"]
        return args + ["-write", "mpr:scene", "+delete", ")"]

    deck = (WIDTH // 2 - 45, HEIGHT // 2 - 80)
    with tempfile.TemporaryDirectory() as tmp:
        env = dict(os.environ, MAGICK_TMPDIR=tmp)
        # The palette every frame is brought to: the felt and the faces.
        palette = os.path.join(tmp, "palette.gif")
        subprocess.run([CONVERT, felt] + sorted(set(faces)) + ["-append", "-colors", "200", "-unique-colors",
                                                             palette], check=True, env=env)
        segments = []
        for first in range(0, CARDS, SEGMENT_CARDS):
            args = [CONVERT] + scene(first)
            for k in range(first, min(first + SEGMENT_CARDS, CARDS)):
                if k in switches:
                    # Another view: the cards dealt so far are dealt again
                    # onto it, a whole new screen.
                    args += scene(k)
                tx, ty = seat(k)
                for step in range(1, STEPS + 1):
                    frame = k * STEPS + step - 1
                    x = deck[0] + (tx - deck[0]) * step // STEPS
                    y = deck[1] + (ty - deck[1]) * step // STEPS
                    px = 40 + (frame * 7) % (WIDTH - 80)
                    py = 60 + (frame * 3) % (HEIGHT - 120)
                    seconds = 30 - (frame // 10) % 30
                    args += ["(", "mpr:scene", faces[k], "-geometry", "+%d+%d" % (x, y), "-composite",
                             "-fill", "#f0e060", "-stroke", "none", "-font", font, "-pointsize", "20",
                             "-annotate", "+596+30", "%02d" % seconds,
                             "-fill", "white", "-stroke", "black",
                             "-draw", "polygon %d,%d %d,%d %d,%d %d,%d" % (px, py, px, py + 17, px + 4, py + 13,
                                                                          px + 12, py + 12), ")"]
                # The card stays where it landed.
                args += ["(", "mpr:scene", faces[k], "-geometry", "+%d+%d" % (tx, ty), "-composite",
                         "-write", "mpr:scene", "+delete", ")"]
            segment = os.path.join(tmp, "segment%02d.gif" % len(segments))
            args += ["+dither", "-remap", palette, "-set", "delay", "4", "-layers", "Optimize", segment]
            subprocess.run(args, check=True, env=env)
            segments.append(segment)
        # The segments one after another, each frame as ImageMagick wrote it.
        subprocess.run([CONVERT] + segments + ["-loop", "0", output], check=True, env=env)


def seat(k):
    """Where card k lands: the left, right and bottom seats in turn, fanned."""
    n = k // 3
    if k % 3 == 0:
        return 20, 40 + n * 16
    if k % 3 == 1:
        return WIDTH - 110, 40 + n * 16
    return 120 + n * 24, HEIGHT - 125


if __name__ == "__main__":
    main()
