class CommandError(Exception):
    """A refusal or failure the user should read: the text is Russian and shown as is."""

    def __init__(self, message):
        super().__init__(message)
        self.message = message
