; The setup's own texts, in English and in Japanese; the setup shows the ones of the
; system's interface language, as the filter's dialog does. $R0 is a folder, $R3 a
; module's file name where a text names them.

LangString EditorsTitle ${LANG_ENGLISH} "Editors"
LangString EditorsTitle ${LANG_JAPANESE} "編集ソフト"
LangString EditorsSubtitle ${LANG_ENGLISH} "Choose the editors that get Kestrane."
LangString EditorsSubtitle ${LANG_JAPANESE} "Kestrane を入れる編集ソフトを選んでください。"
LangString EditorsHint ${LANG_ENGLISH} "These editors were found. Each gets the module of its own width in its plug-ins folder:"
LangString EditorsHint ${LANG_JAPANESE} "次の編集ソフトが見つかりました。それぞれのプラグインフォルダにその幅 (32/64 ビット) のモジュールを入れます:"
LangString EditorsNone ${LANG_ENGLISH} "No editor that loads these plug-ins was found in the registry. On the next page, name the plug-ins folder of your editor."
LangString EditorsNone ${LANG_JAPANESE} "このプラグインを読み込む編集ソフトがレジストリに見つかりませんでした。次のページで編集ソフトのプラグインフォルダを指定してください。"

LangString FolderTitle ${LANG_ENGLISH} "A folder of your choice"
LangString FolderTitle ${LANG_JAPANESE} "任意のフォルダ"
LangString FolderSubtitle ${LANG_ENGLISH} "For editors that load plug-ins from a folder you tell them."
LangString FolderSubtitle ${LANG_JAPANESE} "指定したフォルダからプラグインを読み込む編集ソフトのために。"
LangString FolderText ${LANG_ENGLISH} "Affinity Photo, Paint.NET (with its filter-host plug-in), IrfanView, XnView and others load Photoshop plug-ins from a folder named in their settings. Give that folder here, or leave the field empty."
LangString FolderText ${LANG_JAPANESE} "Affinity Photo、Paint.NET (フィルタホストのプラグイン使用時)、IrfanView、XnView などは、設定で指定したフォルダから Photoshop プラグインを読み込みます。そのフォルダをここに入力してください。不要なら空欄のままにします。"
LangString FolderBrowse ${LANG_ENGLISH} "Browse..."
LangString FolderBrowse ${LANG_JAPANESE} "参照..."
LangString FolderWidth64 ${LANG_ENGLISH} "A 64-bit editor: Kestrane64.8bf"
LangString FolderWidth64 ${LANG_JAPANESE} "64 ビットの編集ソフト: Kestrane64.8bf"
LangString FolderWidth32 ${LANG_ENGLISH} "A 32-bit editor: Kestrane.8bf"
LangString FolderWidth32 ${LANG_JAPANESE} "32 ビットの編集ソフト: Kestrane.8bf"
LangString FolderMissing ${LANG_ENGLISH} "The folder $UserFolder does not exist."
LangString FolderMissing ${LANG_JAPANESE} "フォルダ $UserFolder は存在しません。"

LangString NothingChosen ${LANG_ENGLISH} "Choose an editor or a folder: otherwise there is nothing to install."
LangString NothingChosen ${LANG_JAPANESE} "編集ソフトかフォルダを選んでください。選ばないとインストールするものがありません。"
LangString NeedsAdministrator ${LANG_ENGLISH} "A chosen folder can only be written with administrator rights. The setup asks for them and goes on."
LangString NeedsAdministrator ${LANG_JAPANESE} "選んだフォルダへの書き込みには管理者権限が必要です。セットアップは権限を求めてから続けます。"
LangString Downgrade ${LANG_ENGLISH} "Kestrane $OldVersion is installed, which is newer than this ${VERSION}. Replace it with the older version?"
LangString Downgrade ${LANG_JAPANESE} "より新しい Kestrane $OldVersion がインストールされています。古い ${VERSION} で置き換えますか?"

LangString NotOurs ${LANG_ENGLISH} "Left as it is: $R0\$R3 was there already and was not put there by this setup."
LangString NotOurs ${LANG_JAPANESE} "そのままにしました: $R0\$R3 は以前からあり、このセットアップが入れたものではありません。"
LangString NotWritable ${LANG_ENGLISH} "Left out: $R0 cannot be written."
LangString NotWritable ${LANG_JAPANESE} "入れませんでした: $R0 に書き込めません。"
LangString NothingInstalled ${LANG_ENGLISH} "Nothing was installed."
LangString NothingInstalled ${LANG_JAPANESE} "何もインストールしませんでした。"

LangString FinishText ${LANG_ENGLISH} "Kestrane ${VERSION} is installed. Restart these editors so that they list it under ZembroPlug as Kestrane...:"
LangString FinishText ${LANG_JAPANESE} "Kestrane ${VERSION} をインストールしました。次の編集ソフトを再起動すると、ZembroPlug の下に Kestrane... が表示されます:"
