# Writes the command-line benchmark's table: ROWS boxes (default 1,000,000) of
# every scenario and board, '.' decimals, one row in fifty with a mistake.
# A Park-Miller generator keeps every run and machine on the same bytes.
BEGIN {
    if (ROWS == "") ROWS = 1000000
    state = 12345
    print "name;length;width;height;mass;stack;board;cutouts;product_load;humid"
    for (i = 0; i < ROWS; i++) {
        height = (i % 50 == 49) ? "abc" : 100 + next_int(300)
        printf "Ящик %d;%d;%d.%d;%s;%d.%d;%d;%d;%d;%d;%d\n", i, 200 + next_int(400),
               150 + next_int(250), next_int(10), height, 1 + next_int(40), next_int(100),
               2 + next_int(19), next_int(2), next_int(4) == 0, next_int(8) == 0,
               next_int(3) == 0
    }
}
function next_int(modulus) {
    state = (state * 16807) % 2147483647
    return int(state / 65536) % modulus
}
