# The ezdxf anchor of the DXF bench: loads the DXF text given on stdin and saves it unchanged.
# Prints "load_s save_s load_peak_bytes save_peak_bytes": CPU seconds, and the growth of the peak
# resident size over the text already held, by the load and then by the save.
import io
import resource
import sys
import time

import ezdxf


def peak_bytes():
    return resource.getrusage(resource.RUSAGE_SELF).ru_maxrss * 1024


def main():
    # Decoded as it is read, so that the bytes and the text are not both held at once.
    stdin = io.TextIOWrapper(sys.stdin.buffer, encoding="utf-8", errors="surrogateescape",
                             newline="")
    text = stdin.read()
    before = peak_bytes()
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
