-- lectern_lsp.lua: Neovim's built-in client started on lesson sources with lectern-kit lsp.
-- Written with the calls Neovim 0.7 has (vim.lsp.start_client, vim.lsp.buf_attach_client),
-- so that Debian 12's Neovim runs it. Use: require('lectern_lsp').setup({}) in init.lua,
-- with this folder on 'runtimepath'.
local M = {}

-- The settings: the server's command, and the folder of a class report (lectern-kit
-- report) whose questions.csv the code lenses read.
M.config = {
  cmd = { 'lectern-kit', 'lsp' },
  report_folder = nil,
}

local clients = {} -- a client per course folder, by the folder

local function course_folder(bufnr)
  local name = vim.api.nvim_buf_get_name(bufnr)
  return vim.fn.fnamemodify(name, ':p:h')
end

-- Starts (once per course folder) the server for the buffer and attaches the buffer to it.
function M.attach(bufnr)
  bufnr = bufnr or vim.api.nvim_get_current_buf()
  local root = course_folder(bufnr)
  local id = clients[root]
  if id == nil or vim.lsp.get_client_by_id(id) == nil then
    id = vim.lsp.start_client({
      name = 'lectern',
      cmd = M.config.cmd,
      root_dir = root,
      workspace_folders = { { uri = vim.uri_from_fname(root), name = root } },
      init_options = { reportFolder = M.config.report_folder },
      capabilities = vim.lsp.protocol.make_client_capabilities(),
    })
    clients[root] = id
  end
  if id ~= nil then
    vim.lsp.buf_attach_client(bufnr, id)
  end
  return id
end

function M.setup(opts)
  for k, v in pairs(opts or {}) do
    M.config[k] = v
  end
  local group = vim.api.nvim_create_augroup('lectern_lsp', { clear = true })
  vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
    group = group,
    pattern = { '*.lesson' },
    callback = function(args)
      M.attach(args.buf)
    end,
  })
end

return M
