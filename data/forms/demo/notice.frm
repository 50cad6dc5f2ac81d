N O T I C E
───────────
