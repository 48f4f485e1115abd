# The reference for the command-line benchmark: mawk reads the same table and
# computes a comparable per-row formula (the compression force, the stacking
# mass, a proportion and a table-free stand-in for the later texts), writing
# the row with its result columns appended as tarvex-calc does.
BEGIN { FS = OFS = ";" }
NR == 1 { print $0, "force", "stack_mass", "edge_crush", "burst", "tear", "grade", "error"; next }
{
    k = ($9 == 1) ? 0 : ($8 == 1) ? 0.6 : 3
    k0 = ($10 == 1) ? 1.86 : 1
    p = 9.8 * k * k0 * $5 * ($6 - 1)
    force = sprintf("%.15g", int(p * 10 + 0.5) / 10)
    mass = sprintf("%.15g", int(p / 9.8 * 10 + 0.5) / 10)
    ratio = ($2 + $3) / $4
    ect = sprintf("%.15g", p / 1000 + ratio / 10)
    small = ($2 < $3) ? $2 : $3
    if ($4 < small) small = $4
    burst = sprintf("%.15g", $5 / 20 + small / 1000)
    tear = sprintf("%.15g", $5 / 4)
    grade = ($7 == 1) ? "П-3" int(p / 1000) : "Т-2" int(p / 1000)
    print $0, force, mass, ect, burst, tear, grade, ""
}
