// extension.js: starts lectern-kit lsp for lesson sources in VS Code.
'use strict';
const vscode = require('vscode');
const { LanguageClient } = require('vscode-languageclient/node');
const manifest = require('./package.json');

let client;

function activate(context) {
  const settings = vscode.workspace.getConfiguration('lectern');
  const server = manifest.lecternServer;
  const command = settings.get('serverPath') || server.command;
  client = new LanguageClient(
    'lectern',
    'lectern-kit lsp',
    { command, args: server.args },
    {
      documentSelector: [{ scheme: 'file', language: 'lesson' }],
      initializationOptions: { reportFolder: settings.get('reportFolder') || undefined },
      synchronize: { configurationSection: 'lectern' },
    },
  );
  context.subscriptions.push(client);
  return client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
