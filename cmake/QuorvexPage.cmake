# The page's files: the one list that its build puts beside index.html, that the Windows zip
# carries in a folder of its own and that README.txt names (the README and the page's test are
# held to it). index.html first, then what it loads.
set(QUORVEX_PAGE_FILES index.html engine.js page.js log-panel.js page.css quorvex.svg)
set(QUORVEX_PAGE_FOLDER page)

# "index.html and the five files beside it: engine.js, page.js, log-panel.js, page.css and
# quorvex.svg", for the texts that tell a user what to copy.
set(beside ${QUORVEX_PAGE_FILES})
list(REMOVE_AT beside 0)
list(LENGTH beside count)
list(POP_BACK beside last)
list(JOIN beside ", " joined)
set(numbers one two three four five six seven eight nine)
math(EXPR index "${count} - 1")
list(GET numbers ${index} number)
set(QUORVEX_PAGE_FILE_LIST "index.html and the ${number} files beside it: ${joined} and ${last}"
    CACHE INTERNAL "The page's files, as a sentence names them")
unset(beside)
unset(count)
unset(last)
unset(joined)
unset(numbers)
unset(index)
unset(number)
