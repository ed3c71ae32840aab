" lesson.vim: Vim syntax for lectern lesson sources (.lesson).
" A line is a comment (it opens with "&"), a command line (it opens with ","), or text shown
" on the screen. Command lines hold keywords, positions (row,col), numbers [n], answer
" strings "..." and caret escapes; the text of "pm" runs to the end of its line.
if exists("b:current_syntax")
  finish
endif

syn match lessonComment /^&.*$/
syn match lessonText /^[^&,].*$/ contains=lessonCaret
syn match lessonText /^$/
syn region lessonCommandLine start=/^,/ end=/$/ oneline
      \ contains=lessonComma,lessonKeyword,lessonPosition,lessonNumber,lessonString,lessonCaret,lessonMessageText

syn match lessonComma /^,/ contained
" The keywords of the command table, each a whole token.
syn match lessonKeyword /\%(^,\|\s\)\@<=\%(ex\|n\|g\|p\|ca\|i\|smn\|pm\|ga\|sa\|sc\|ret\|seq\|gs\|end\|sn\|ms\|d\|ers\|ete\|ps\|r\|bsp\|bsl\|sd\|map\|mo\|ton\|tof\|e\)\%(\s\|$\)\@=/ contained
syn match lessonPosition /(\d*,\d*)/ contained
syn match lessonNumber /\[-\=\d*\]/ contained
syn region lessonString start=/"/ end=/"\|$/ oneline contained contains=lessonCaret
syn match lessonCaret /\^./ contained
" What "pm" shows: after its keyword and a position, unless a message number follows.
syn match lessonMessageText /\%(\%(^,\|\s\)pm\s\+\%((\d*,\d*)\s\+\)\=\)\@<=\%((\d*,\d*)\)\@![^[ \t].*$/ contained contains=lessonCaret

hi def link lessonComment Comment
hi def link lessonComma Delimiter
hi def link lessonKeyword Statement
hi def link lessonPosition Number
hi def link lessonNumber Number
hi def link lessonString String
hi def link lessonCaret SpecialChar
hi def link lessonMessageText Special

let b:current_syntax = "lesson"
