" highlight.vim: the syntax groups Vim gives chosen places of sample.lesson, against what
" they should be; writes "ok" or the differences to the file named by g:out, then quits.
let s:expect = [
      \ [1, 1, 'lessonComment'], [1, 30, 'lessonComment'],
      \ [2, 1, 'lessonText'], [2, 24, 'lessonCaret'], [2, 27, 'lessonText'],
      \ [3, 1, 'lessonComma'], [3, 2, 'lessonKeyword'], [3, 6, 'lessonNumber'],
      \ [3, 10, 'lessonKeyword'], [3, 13, 'lessonPosition'], [3, 20, 'lessonMessageText'],
      \ [3, 43, 'lessonCaret'],
      \ [4, 2, 'lessonKeyword'], [4, 4, 'lessonString'], [4, 7, 'lessonString'],
      \ [4, 22, 'lessonMessageText'], [4, 29, 'lessonMessageText'],
      \ [5, 2, 'lessonKeyword'], [5, 6, 'lessonKeyword'], [5, 9, 'lessonPosition'],
      \ [5, 16, 'lessonNumber'],
      \ [6, 2, 'lessonKeyword'],
      \ ]
let s:wrong = []
if &filetype !=# 'lesson'
  call add(s:wrong, 'file type: ' . &filetype)
endif
for [s:line, s:col, s:group] in s:expect
  let s:got = synIDattr(synID(s:line, s:col, 1), 'name')
  if s:got !=# s:group
    call add(s:wrong, s:line . ':' . s:col . ': ' . s:got . ', expected ' . s:group)
  endif
endfor
call writefile(empty(s:wrong) ? ['ok'] : s:wrong, g:out)
qall!
