// Temporary translation unit so the library builds before its first real source lands.
