# Writes a table as users' files look: ROWS boxes (default 1,000,000) with
# names of varied length, Latin and Cyrillic, whole lengths 100-800, widths
# 80-600 and heights 50-700 mm, masses 0.1-60.0 kg with one decimal after a
# '.', stack counts 1-20, either board and 0/1 flags. Every row is valid. A
# Park-Miller generator keeps every run and machine on the same bytes.
BEGIN {
    if (ROWS == "") ROWS = 1000000
    state = 20240611
    split("Ящик Короб Box Коробка Гофроящик Lotok Упаковка Tray", kinds, " ")
    split("малый средний large XL для_фруктов export №", marks, " ")
    print "name;length;width;height;mass;stack;board;cutouts;product_load;humid"
    for (i = 1; i <= ROWS; i++) {
        name = kinds[1 + next_int(8)] " " marks[1 + next_int(7)] " " next_int(100000)
        tenths = 1 + next_int(600)
        printf "%s;%d;%d;%d;%d.%d;%d;%d;%d;%d;%d\n", name, 100 + next_int(701),
               80 + next_int(521), 50 + next_int(651), int(tenths / 10), tenths % 10,
               1 + next_int(20), next_int(2), next_int(2), next_int(2), next_int(2)
    }
}
function next_int(modulus) {
    state = (state * 16807) % 2147483647
    return int(state / 65536) % modulus
}
