-- test_nvim.lua: Neovim's client with editors/nvim's settings on a copy of the demo course:
-- a checker's diagnostic, a definition and a rename, each read back. Writes "ok" or what
-- failed to $OUT, then quits.
local out = os.getenv('OUT')
local course = os.getenv('COURSE')
local failures = {}
local function expect(ok, what)
  if not ok then
    table.insert(failures, what)
  end
end
local function finish()
  local f = io.open(out, 'w')
  f:write(#failures == 0 and 'ok' or table.concat(failures, '\n'))
  f:close()
  vim.cmd('qall!')
end

vim.opt.runtimepath:prepend(os.getenv('EDITORS') .. '/nvim')
local lectern = require('lectern_lsp')
lectern.setup({ cmd = { os.getenv('KIT'), 'lsp' } })

local ok, err = pcall(function()
  vim.cmd('edit ' .. course .. '/first.lesson')
  local buf = vim.api.nvim_get_current_buf()
  expect(vim.wait(10000, function() return #vim.lsp.buf_get_clients(buf) > 0 end), 'no client started')
  local client = vim.lsp.buf_get_clients(buf)[1] or next(vim.lsp.buf_get_clients(buf))

  -- A broken line: the checker's finding, with check's words, at the misspelt name.
  vim.api.nvim_buf_set_lines(buf, 17, 18, false, { ',i "Y" g capitols' })
  local found = nil
  vim.wait(10000, function()
    for _, d in ipairs(vim.diagnostic.get(buf)) do
      if d.lnum == 17 then found = d end
    end
    return found ~= nil
  end)
  expect(found ~= nil, 'no diagnostic on line 18')
  if found then
    expect(found.message == "can't open file capitols.x (did you mean capitals?)", 'message: ' .. found.message)
    expect(found.col == 9, 'column: ' .. tostring(found.col))
  end
  vim.api.nvim_buf_set_lines(buf, 17, 18, false, { ',i "Y" g capitals' })

  -- Definition of the lesson "g capitals" names.
  local params = { textDocument = { uri = vim.uri_from_bufnr(buf) }, position = { line = 17, character = 10 } }
  local results = vim.lsp.buf_request_sync(buf, 'textDocument/definition', params, 10000)
  local target = nil
  for _, r in pairs(results or {}) do
    if r.result then target = r.result.uri or (r.result[1] and r.result[1].uri) end
  end
  expect(target == vim.uri_from_fname(course .. '/capitals.lesson'), 'definition: ' .. tostring(target))

  -- Rename the lesson capitals to cities: the uses in the buffers and the file itself.
  params.newName = 'cities'
  results = vim.lsp.buf_request_sync(buf, 'textDocument/rename', params, 10000)
  local edit = nil
  for _, r in pairs(results or {}) do
    edit = edit or r.result
  end
  expect(edit ~= nil, 'no rename edit')
  if edit then
    vim.lsp.util.apply_workspace_edit(edit, 'utf-16')
    vim.cmd('silent! wall')
  end
  local line = vim.api.nvim_buf_get_lines(buf, 17, 18, false)[1]
  expect(line == ',i "Y" g cities', 'buffer line: ' .. tostring(line))
  expect(vim.fn.filereadable(course .. '/cities.lesson') == 1, 'cities.lesson was not made')
  expect(vim.fn.filereadable(course .. '/capitals.lesson') == 0, 'capitals.lesson is still there')
  local text = table.concat(vim.fn.readfile(course .. '/first.lesson'), '\n')
  expect(text:find(',i "Y" g cities', 1, true) ~= nil, 'first.lesson on disk does not name cities')

  -- The French demo: accents before a finding, the mark still on the caret it concerns
  -- (Neovim counts the column in bytes, whatever units the server was offered).
  vim.cmd('edit ' .. course .. '-fr/capitales.lesson')
  local fr = vim.api.nvim_get_current_buf()
  vim.wait(10000, function() return #vim.lsp.buf_get_clients(fr) > 0 end)
  vim.api.nvim_buf_set_lines(fr, 0, 0, false, { 'Très bien, élève ! ^' })
  local mark = nil
  vim.wait(10000, function()
    for _, d in ipairs(vim.diagnostic.get(fr)) do
      if d.lnum == 0 and d.severity == vim.diagnostic.severity.ERROR then mark = d end
    end
    return mark ~= nil
  end)
  expect(mark ~= nil, 'no diagnostic on the French line')
  if mark then
    local line = vim.api.nvim_buf_get_lines(fr, 0, 1, false)[1]
    expect(line:sub(mark.col + 1, mark.col + 1) == '^', 'the French mark is at byte ' .. mark.col)
  end
end)
if not ok then
  table.insert(failures, 'error: ' .. tostring(err))
end
finish()
