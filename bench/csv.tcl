proc main {} {
    set lines 0
    set fields 0
    set f [open csv-data.txt]
    while {[gets $f line] >= 0} {
        incr lines
        incr fields [llength [split $line ,]]
    }
    close $f
    puts "$lines $fields"
}
main
