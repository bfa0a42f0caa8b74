# The ezdxf anchor of the DXF bench: loads the DXF text given on stdin and saves it unchanged.
# Prints "load_s save_s load_peak_bytes save_peak_bytes": CPU seconds, and the growth of the peak
# resident size over the text already held, by the load and then by the save.
import io
import sys
import time

import ezdxf


def peak_bytes(reset=False):
    """The peak resident size (VmHWM), after setting it back to the present size, as the C++
    bench measures its own."""
    if reset:
        with open("/proc/self/clear_refs", "w") as refs:
            refs.write("5")
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return 0


def main():
    text = sys.stdin.buffer.read().decode("utf-8", errors="surrogateescape")
    before = peak_bytes(reset=True)
    start = time.process_time()
    doc = ezdxf.read(io.StringIO(text))
    loaded = time.process_time()
    after_load = peak_bytes()
    out = io.StringIO()
    doc.write(out)
    saved = time.process_time()
    after_save = peak_bytes()
    print(loaded - start, saved - loaded, after_load - before, after_save - after_load)


main()
