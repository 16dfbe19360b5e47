proc main {} {
    set s [string repeat "the quick brown fox jumps over the lazy dog " 115000]
    append s "the lazy cat"
    set n 0
    for {set i 0} {$i < 200} {incr i} {
        incr n [expr {[string first "the lazy cat" $s] + 1}]
    }
    puts $n
}
main
