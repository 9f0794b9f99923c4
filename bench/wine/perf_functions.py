#!/usr/bin/env python3
# Where a Wine run of a cross-built program spends its time, per function: perf samples the
# process, and our functions are named from the program's own symbol table (perf cannot read a
# PE's); Wine's modules show by name, the kernel as one line.
#
#   perf record -F 4999 -o /tmp/solid.data -- cmake/wine-run.sh build/bench-win/bin/logo_bench_static.exe \
#        --kinds 1 --texts abc --shadows none --runs 3001
#   bench/wine/perf_functions.py /tmp/solid.data build/bench-win/bin/logo_bench_static.exe [TOP] [--ips FILE]
#
# At 4999 samples a second, samples / 4999 / runs is the milliseconds a function takes per image.
# --ips writes the samples per address of our code, to lay beside a disassembly of a hot function
# (x86_64-w64-mingw32-objdump -d --start-address=... --stop-address=...). Needs linux-perf.
import bisect
import collections
import subprocess
import sys

data, exe = sys.argv[1], sys.argv[2]
top = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[3].isdigit() else 45
ips_out = sys.argv[sys.argv.index("--ips") + 1] if "--ips" in sys.argv else None

symbols = []
nm = subprocess.run(["x86_64-w64-mingw32-nm", "-C", "--defined-only", exe], capture_output=True, text=True).stdout
for line in nm.splitlines():
    parts = line.split(" ", 2)
    if len(parts) == 3 and parts[1] in "tT":
        symbols.append((int(parts[0], 16), parts[2]))
symbols.sort()
starts = [a for a, _ in symbols]


def name_of(ip):
    i = bisect.bisect_right(starts, ip) - 1
    return symbols[i][1] if i >= 0 else hex(ip)


# The program's own image lies at its preferred base, where Wine maps it.
image = range(0x140000000, 0x150000000)
script = subprocess.run(["perf", "script", "-i", data, "-F", "comm,ip,sym,dso"], capture_output=True, text=True).stdout
by_function = collections.Counter()
by_address = collections.Counter()
total = 0
program = exe.replace("\\", "/").split("/")[-1][:15]
for line in script.splitlines():
    fields = line.split()
    if len(fields) < 2 or not program.startswith(fields[0]):
        continue
    total += 1
    ip = int(fields[1], 16)
    rest = " ".join(fields[2:])
    if ip in image:
        key = name_of(ip)
        by_address[ip] += 1
    elif "kernel" in rest:
        key = "[kernel]"
    else:
        key = rest.split("(")[-1].rstrip(")").split("/")[-1]
    by_function[key] += 1

print("samples", total)
for key, n in by_function.most_common(top):
    print(f"{n:6d} {100.0 * n / max(total, 1):6.2f}%  {key[:130]}")
if ips_out:
    with open(ips_out, "w") as f:
        for ip, n in by_address.most_common():
            f.write(f"{n} {ip:x}\n")
