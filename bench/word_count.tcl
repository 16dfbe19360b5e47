proc main {} {
    set text ""
    set x 42
    for {set i 0} {$i < 159000} {incr i} {
        set x [expr {($x * 1103515245 + 12345) % 2147483648}]
        append text "w[expr {$x % 4096}] "
    }
    set counts [dict create]
    foreach w [split $text " "] {
        dict incr counts $w
    }
    puts "[string length $text] [dict size $counts] [dict get $counts w0]"
}
main
